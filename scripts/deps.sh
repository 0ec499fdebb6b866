#!/usr/bin/env bash
# Installs the Debian packages the build needs, skipping what is there.
# Usage: scripts/deps.sh [extra package...]
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev libgl-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          nlohmann-json3-dev libcli11-dev
          libfuzzylite-dev fuzzylite
          clang clang-format-14
          qt6-translations-l10n
          locales
          poppler-utils fonts-dejavu-core
          "$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
