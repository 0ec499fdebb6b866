#!/usr/bin/env bash
# Builds the workbench and renders the README's window pictures offscreen
# into docs/screens/ from the example projects.
# Usage: scripts/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel 8 --target orb-screenshots orbweaver
QT_QPA_PLATFORM=offscreen "$build/orb-screenshots" examples docs/screens

# The printed pages of the tank example, through the workbench without a
# window and poppler.
pages=$(mktemp -d)
trap 'rm -rf "$pages"' EXIT
"$build/orbweaver" --print examples/02-tank.fp --pdf "$pages/tank.pdf"
pdftoppm -r 60 -png "$pages/tank.pdf" "$pages/page"
for part in 1:overview 2:variables 3:rulesets; do
    cp "$pages/page-${part%%:*}.png" "docs/screens/print-${part#*:}.png"
    echo "docs/screens/print-${part#*:}.png"
done
