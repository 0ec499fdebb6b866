#!/usr/bin/env bash
# Builds the workbench and renders the README's window pictures offscreen
# into docs/screens/ from the example projects, the same on every machine:
# the run sees no font but DejaVu Sans and DejaVu Sans Mono (from
# fonts-dejavu-core), every family asked for resolves to one of them, and
# the channel libraries are loaded from /tmp/orbweaver-screens/channels,
# the folder the channel dialogs show.
# Usage: scripts/screenshots.sh [--check] [BUILD_DIR]
#   --check  renders into a temporary folder instead and fails, naming
#            them, when pictures differ from those in docs/screens/
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi
build=${1:-build}

scripts/deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --parallel "$(nproc)" --target orb-screenshots orbweaver tank_plant \
      csv_channel

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fonts: copies of the package's files in a folder of their own, and a
# fontconfig set-up that knows only that folder.
mkdir "$work/fonts"
for file in DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSansMono.ttf DejaVuSansMono-Bold.ttf; do
    path=$(dpkg -L fonts-dejavu-core | grep "/$file\$" | head -n 1 || true)
    if [ -z "$path" ] || [ ! -f "$path" ]; then
        echo "screenshots: $file of fonts-dejavu-core is not installed" >&2
        exit 1
    fi
    cp "$path" "$work/fonts/"
done
{
    echo '<?xml version="1.0"?>'
    echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
    echo '<fontconfig>'
    echo "  <dir>$work/fonts</dir>"
    echo "  <cachedir>$work/fonts/cache</cachedir>"
    for family in monospace Courier "Courier New" Fixed; do
        echo "  <alias binding=\"strong\"><family>$family</family>"
        echo '    <prefer><family>DejaVu Sans Mono</family></prefer></alias>'
    done
    for family in sans-serif "Sans Serif" Sans serif Arial Helvetica Helv System; do
        echo "  <alias binding=\"strong\"><family>$family</family>"
        echo '    <prefer><family>DejaVu Sans</family></prefer></alias>'
    done
    cat <<'CONF'
  <match target="pattern">
    <edit name="family" mode="append_last"><string>DejaVu Sans</string></edit>
  </match>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
CONF
} > "$work/fonts.conf"
export FONTCONFIG_FILE="$work/fonts.conf"
# The printed pages carry the print date: the same day on every machine.
export SOURCE_DATE_EPOCH=1798891200 TZ=UTC
# Nothing of the machine's own set-up: language, scaling, style, settings.
mkdir -m 700 "$work/runtime"
export LC_ALL=C.UTF-8 XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
       QT_QPA_PLATFORM=offscreen
unset LANGUAGE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI QT_ENABLE_HIGHDPI_SCALING \
      QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE

# The channel libraries in the fixed folder. It is this user's own (made
# here, or left by an earlier run); the lock keeps two runs apart.
root=/tmp/orbweaver-screens
if ! mkdir -m 700 "$root" 2>/dev/null; then
    if [ -L "$root" ] || [ ! -d "$root" ] || [ ! -O "$root" ]; then
        echo "screenshots: $root is not a folder of this user" >&2
        exit 1
    fi
    chmod 700 "$root"
fi
exec 9> "$root/lock"
flock 9
rm -rf "$root/channels"
mkdir "$root/channels"
cp "$build/examples/channels/tank_plant.so" "$build/examples/channels/csv_channel.so" \
   "$root/channels/"

out=docs/screens
if [ "$check" = 1 ]; then
    out="$work/screens"
fi
"$build/orb-screenshots" examples "$out" "$root/channels"

# The printed pages of the pendulum example, through the workbench without a
# window and poppler.
mkdir "$work/pages"
"$build/orbweaver" --print examples/01-pendulum.fp --pdf "$work/pages/pendulum.pdf"
pdftoppm -r 60 -png "$work/pages/pendulum.pdf" "$work/pages/page"
for part in 1:overview 2:variables 3:rulesets; do
    cp "$work/pages/page-${part%%:*}.png" "$out/print-${part#*:}.png"
    echo "$out/print-${part#*:}.png"
done

if [ "$check" = 1 ]; then
    if ! "$build/orb-screenshots" --compare docs/screens "$out"; then
        echo "screenshots: the pictures above differ from docs/screens/;" \
             "scripts/screenshots.sh makes them anew" >&2
        exit 1
    fi
    echo "screenshots: docs/screens/ is up to date"
fi
