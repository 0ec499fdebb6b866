#!/usr/bin/env bash
# Times "orbweaver-cli eval --csv" on 1 000 000 rows of the pendulum example
# against fuzzylite evaluating the same rows (bench/peers/fuzzylite_eval),
# each as a whole process: five runs after one warm-up, the median of the
# wall-clock seconds and their ratio, and the peak memory of one run of
# each (/usr/bin/time -v). Then --jobs 8 against one job on 4 000 000 rows
# of the controller of 2 401 rules (bench/controllers.h, written by
# bench_ruletext), with the machine's cores and load beside it: other work
# on the machine takes cores from the threads.
# Usage: scripts/bench_eval_csv.sh [build-dir] [rows] [jobs] [rows for the jobs]
# Pin the first part to one core for steadier figures:
#   taskset -c 3 scripts/bench_eval_csv.sh (the threads then share it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rows=${2:-1000000}
jobs=${3:-8}
job_rows=${4:-4000000}
cmake --build "$build" --target orbweaver-cli fuzzylite_eval bench_ruletext >/dev/null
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

# The median of `runs` timed runs of the command, in seconds.
median_seconds() {
    local runs=$1 times=() t
    shift
    "$@" >/dev/null
    for _ in $(seq "$runs"); do
        t=$( { TIMEFORMAT=%R; time "$@" >/dev/null; } 2>&1 )
        times+=("$t")
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

# The peak resident memory of one run, in MiB.
peak_mib() {
    /usr/bin/time -v "$@" 2>&1 >/dev/null |
        awk '/Maximum resident set size/ { printf "%.1f", $NF / 1024 }'
}

ours=$(median_seconds 5 "$build/orbweaver-cli" eval examples/01-pendulum.fp --csv "$work/rows.csv")
peer=$(median_seconds 5 "$build/bench/fuzzylite_eval" "$work/pendulum.fcl" "$work/rows.csv")
echo "eval --csv, $rows rows of the pendulum: orbweaver-cli $ours s, fuzzylite $peer s"
awk -v a="$peer" -v b="$ours" 'BEGIN { printf "fuzzylite / orbweaver-cli = %.1f x\n", a / b }'
echo "peak memory: orbweaver-cli $(peak_mib "$build/orbweaver-cli" eval examples/01-pendulum.fp \
    --csv "$work/rows.csv") MiB, fuzzylite $(peak_mib "$build/bench/fuzzylite_eval" \
    "$work/pendulum.fcl" "$work/rows.csv") MiB"

# The four inputs of the 2 401 rules on [0, 100].
"$build/bench/bench_ruletext" --write-projects "$work"
awk -v n="$job_rows" 'BEGIN {
    srand(17); print "in0,in1,in2,in3";
    for (i = 0; i < n; i++)
        printf "%.2f,%.2f,%.2f,%.2f\n", rand() * 100, rand() * 100, rand() * 100, rand() * 100;
}' >"$work/large.csv"
before=$(cut -d' ' -f1-3 /proc/loadavg)
one=$(median_seconds 3 "$build/orbweaver-cli" eval "$work/large4.fp" --csv "$work/large.csv")
many=$(median_seconds 3 "$build/orbweaver-cli" eval "$work/large4.fp" --csv "$work/large.csv" \
    --jobs "$jobs")
after=$(cut -d' ' -f1-3 /proc/loadavg)
cmp -s <("$build/orbweaver-cli" eval "$work/large4.fp" --csv "$work/large.csv") \
    <("$build/orbweaver-cli" eval "$work/large4.fp" --csv "$work/large.csv" --jobs "$jobs") ||
    { echo "--jobs $jobs gave other bytes than one job" >&2; exit 1; }
echo "eval --csv, $job_rows rows of the 2 401 rules: one job $one s, --jobs $jobs $many s" \
    "(peak memory $(peak_mib "$build/orbweaver-cli" eval "$work/large4.fp" --csv \
    "$work/large.csv" --jobs "$jobs") MiB)"
awk -v a="$one" -v b="$many" -v j="$jobs" 'BEGIN { printf "one job / --jobs %d = %.1f x\n", j, a / b }'
echo "on $(nproc) cores, load average $before before, $after after"
