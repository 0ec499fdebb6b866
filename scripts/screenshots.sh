#!/usr/bin/env bash
# Builds the workbench and renders the README's window pictures offscreen
# into docs/screens/ from the example projects.
# Usage: scripts/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel 8 --target orb-screenshots
QT_QPA_PLATFORM=offscreen "$build/orb-screenshots" examples docs/screens
