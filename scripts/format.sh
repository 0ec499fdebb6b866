#!/usr/bin/env bash
# Formats every C++ file of the tree with the repository's .clang-format.
# Usage: scripts/format.sh [--check]   (--check changes nothing and fails
# when a file differs from its formatted text)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(-i)
if [ "${1:-}" = "--check" ]; then
    mode=(--dry-run --Werror)
fi
find src tests bench fuzz tools \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
    xargs -0 clang-format-14 "${mode[@]}"
