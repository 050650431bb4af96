#!/bin/sh
# Whole print jobs in fresh processes, as a clerk's script runs them: `quorvi3 /pt` of the card
# of every kind of part (40 persons) and of a name-aligned card of 1,000 persons, and `/p` of the
# latter on a queue of a CUPS server of its own (where cupsd is installed), RUNS times each
# (100 unless set) through bands and directly, every run a process of its own in which nothing
# was drawn before. Prints, for each card and mode, the runs and how many crashed or failed; the
# exit status is non-zero when any did. The cards and records are made by the test program
# (tests/app/FreshProcessJobsTest.cpp) in a temporary folder of its own.
#
#   BUILD=build RUNS=100 sh bench/fresh-prints.sh
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
tests=$build/tests/app/test_app
[ -x "$tests" ] || { echo "fresh-prints: $tests is not built" >&2; exit 1; }

echo "load $(cut -d ' ' -f 1-3 /proc/loadavg), $(nproc) cores"
QT_QPA_PLATFORM=offscreen QUORVI_FRESH_RUNS=${RUNS:-100} \
    "$tests" --gtest_filter='FreshProcessJobs.*' --gtest_brief=1
