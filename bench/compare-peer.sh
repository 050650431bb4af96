#!/bin/sh
# The reference print job (bench/print_job, 1,000 card records on 100 A4 sheets into a PDF) side
# by side with the peer's batch printer (glabels-3-batch) on the peer's version of the same job:
# the runs alternate (ours in bitmap mode, ours in direct mode, the peer), REPEATS times each,
# on every core and then on two cores (taskset -c 0,1); the medians of the wall times give the
# ratios, and the largest resident set of each is its peak memory (/usr/bin/time -v).
#
#   BUILD=build REPEATS=5 sh bench/compare-peer.sh
#
# The peer is only measured where glabels-3-batch is installed (this script never installs it);
# the peer job is made by make-peer-job.sh of the shared peer folder (PEER_SCRIPT, else
# ../shared/peer/ beside the checkout). Without either the peer line is left out.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
repeats=${REPEATS:-5}
job=$build/bench/print_job
[ -x "$job" ] || { echo "compare-peer: $job is not built" >&2; exit 1; }

peer=
if command -v glabels-3-batch >/dev/null 2>&1; then
    for s in "${PEER_SCRIPT:-}" "$root/../shared/peer/make-peer-job.sh" \
             "$root/../../shared/peer/make-peer-job.sh"; do
        if [ -n "$s" ] && [ -f "$s" ]; then peer=$s; break; fi
    done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "$peer" ]; then
    bash "$peer" "$work/peer" >/dev/null 2>&1 || peer=
fi

# One run: wall seconds and peak KiB appended to the file named $1.
measure() {
    out=$1; shift
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" ||
        { echo "compare-peer: failed: $*" >&2; cat "$work/err" >&2; exit 1; }
    tail -n 1 "$work/time" >>"$out"
}

median() { # column $2 of file $1
    sort -n -k "$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END {
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
peak() { sort -n -k 2 "$1" | tail -n 1 | awk '{ printf "%.0f", $2 / 1024 }'; }

run_set() { # label, prefix command (empty or taskset)
    label=$1; shift
    rm -f "$work"/band.t "$work"/direct.t "$work"/peer.t
    i=0
    while [ $i -lt "$repeats" ]; do
        measure "$work/band.t" "$@" "$job" band --out "$work/ours.pdf"
        measure "$work/direct.t" "$@" "$job" direct --out "$work/ours.pdf"
        [ -z "$peer" ] || measure "$work/peer.t" "$@" glabels-3-batch -o "$work/peer/out.pdf" \
            "$work/peer/card.glabels"
        i=$((i + 1))
    done
    b=$(median "$work/band.t" 1); d=$(median "$work/direct.t" 1)
    echo "$label: ours bitmap ${b} s (peak $(peak "$work/band.t") MiB), direct ${d} s" \
         "(peak $(peak "$work/direct.t") MiB), medians of $repeats"
    if [ -n "$peer" ]; then
        p=$(median "$work/peer.t" 1)
        echo "$label: peer ${p} s (peak $(peak "$work/peer.t") MiB);" \
             "ratio bitmap $(echo "$b $p" | awk '{ printf "%.2f", $1 / $2 }')x," \
             "direct $(echo "$d $p" | awk '{ printf "%.2f", $1 / $2 }')x the peer's wall time"
    fi
}

echo "cores $(nproc), load $(cut -d ' ' -f 1-3 /proc/loadavg)"
run_set "all cores"
if command -v taskset >/dev/null 2>&1 && [ "$(nproc)" -gt 2 ]; then
    run_set "2 cores" taskset -c 0,1
fi
echo "load at the end $(cut -d ' ' -f 1-3 /proc/loadavg)"
