#!/usr/bin/env bash
# Builds the workbench and starts it on an example project.
# Usage: scripts/run.sh [PROJECT.fp]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target orbweaver-cli $( [ -f src/app/main.cpp ] && echo orbweaver )
project=${1:-}
if [ -z "$project" ]; then
    project=$(ls examples/*.fp 2>/dev/null | head -n 1 || true)
fi
if [ -x "$build/orbweaver" ]; then
    exec "$build/orbweaver" ${project:+"$project"}
fi
# No workbench yet: the most complete program there is.
if [ -n "$project" ]; then
    exec "$build/orbweaver-cli" info "$project"
fi
exec "$build/orbweaver-cli" --help
