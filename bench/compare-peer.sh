#!/bin/sh
# The reference print job as users run it: `quorvi3 /pt` on the peer's job (1,000 card records
# on 10-up business cards, 100 A4 sheets, in the shared peer folder's job/) as a whole process,
# in bitmap and direct mode, against the peer's batch printer (glabels-3-batch) on the same
# cards; on every core and on two (taskset -c 0,1). The peer folder's measure.sh does the
# timing (runs alternating, best of REPEATS) and prints the ratios, peak memory and PDF sizes.
#
#   BUILD=build REPEATS=3 sh bench/compare-peer.sh
#
# The peer folder is PEER_DIR, else ../shared/peer beside the checkout. Without glabels only
# our job is timed (no ratios).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
app=$build/app/quorvi3
[ -x "$app" ] || { echo "compare-peer: $app is not built" >&2; exit 1; }

peer=
for d in "${PEER_DIR:-}" "$root/../shared/peer" "$root/../../shared/peer"; do
    if [ -n "$d" ] && [ -f "$d/measure.sh" ] && [ -d "$d/job" ]; then peer=$(cd "$d" && pwd); break; fi
done
[ -n "$peer" ] || { echo "compare-peer: no peer folder (set PEER_DIR)" >&2; exit 0; }

two=
if command -v taskset >/dev/null 2>&1 && [ "$(nproc)" -gt 2 ]; then two="taskset -c 0,1"; fi

if command -v glabels-3-batch >/dev/null 2>&1; then
    echo "load $(cut -d ' ' -f 1-3 /proc/loadavg)"
    bash "$peer/measure.sh" "$build"
    [ -z "$two" ] || $two bash "$peer/measure.sh" "$build"
    echo "load at the end $(cut -d ' ' -f 1-3 /proc/loadavg)"
    exit 0
fi

# Our job alone, as measure.sh runs it: wall time and peak memory, best of REPEATS.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { # prefix (empty or taskset), mode
    prefix=$1; mode=$2; home=$work/$mode
    rm -rf "$home"
    mkdir -p "$home/data/quorvi3" "$home/config/TOVAN SYSTEMS"
    cp "$peer/job/QUORVI.PFD" "$home/data/quorvi3/"
    cp "$peer/job/card.3zk" "$peer/job/logo.bmp" "$home/"
    [ "$mode" = bitmap ] || printf '[Config]\nPrintDirect=1\n' \
        >"$home/config/TOVAN SYSTEMS/カルセトニア３.ini"
    i=0
    while [ $i -lt "${REPEATS:-3}" ]; do
        env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
            QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%e %M' -o "$work/t" $prefix "$app" /pt \
            "$home/card.3zk" "$home/out.pdf" >/dev/null 2>&1
        tail -n 1 "$work/t" >>"$work/$mode.t"
        i=$((i + 1))
    done
    sort -n "$work/$mode.t" | head -n 1 | awk -v m="$mode" -v s="$(stat -c %s "$home/out.pdf")" \
        '{ printf "%s %.2f s, %d MiB, PDF %.1f MB\n", m, $1, $2 / 1024, s / 1e6 }'
    rm -f "$work/$mode.t"
}
echo "glabels-3-batch is not installed: our job alone; load $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "$(nproc) cores:"; run "" bitmap; run "" direct
[ -z "$two" ] || { echo "2 cores:"; run "$two" bitmap; run "$two" direct; }
