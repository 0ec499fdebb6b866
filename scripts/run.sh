#!/usr/bin/env bash
# Builds the workbench and starts it on a project, by default the first
# example.
# Usage: scripts/run.sh [PROJECT.fp]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target orbweaver
project=${1:-$(ls examples/*.fp | head -n 1)}
exec "$build/orbweaver" "$project"
