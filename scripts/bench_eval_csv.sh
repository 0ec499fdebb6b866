#!/usr/bin/env bash
# Times "orbweaver-cli eval --csv" on 100 000 rows of the pendulum example
# against fuzzylite evaluating the same rows (bench/peers/fuzzylite_eval),
# each as a whole process: five runs after one warm-up, the median of the
# wall-clock seconds and their ratio.
# Usage: scripts/bench_eval_csv.sh [build-dir] [rows]
# Pin it to one core for steadier figures: taskset -c 3 scripts/bench_eval_csv.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rows=${2:-100000}
cmake --build "$build" --target orbweaver-cli fuzzylite_eval >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fuzzylite reads the FCL that export-fcl writes (it takes no comments),
# once the OPTION block it does not know is cut out.
"$build/orbweaver-cli" export-fcl examples/01-pendulum.fp "$work/export.fcl"
sed '/^OPTION/,/^END_OPTION/d' "$work/export.fcl" >"$work/pendulum.fcl"

# Points over and a little beyond both ranges, the same in every run.
awk -v n="$rows" 'BEGIN {
    srand(13); print "angle,speed";
    for (i = 0; i < n; i++) printf "%.4f,%.3f\n", rand() * 70 - 35, rand() * 260 - 130;
}' >"$work/rows.csv"

# The median of five timed runs of the command, in seconds.
median_seconds() {
    local times=() t
    "$@" >/dev/null
    for _ in 1 2 3 4 5; do
        t=$( { TIMEFORMAT=%R; time "$@" >/dev/null; } 2>&1 )
        times+=("$t")
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}

ours=$(median_seconds "$build/orbweaver-cli" eval examples/01-pendulum.fp --csv "$work/rows.csv")
peer=$(median_seconds "$build/bench/fuzzylite_eval" "$work/pendulum.fcl" "$work/rows.csv")
echo "eval --csv, $rows rows of the pendulum: orbweaver-cli $ours s, fuzzylite $peer s"
awk -v a="$peer" -v b="$ours" 'BEGIN { printf "fuzzylite / orbweaver-cli = %.1f x\n", a / b }'
