#!/usr/bin/env bash
# Builds the benchmark probes in Release (build-bench/), runs every
# measurement as paired runs against its floor and prints one table.
#   bench/run.sh [Durchläufe]     (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS="${1:-15}"

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f build-bench/CMakeCache.txt ]; then
    cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAFELMOND_BENCH=ON "${launcher[@]}" >/dev/null
fi
cmake --build build-bench -j 2 --target bench_floor_window bench_startup bench_probe bench_suite bench_seating \
    bench_groups >/dev/null

# Headless like the tests; the probes never touch the network.
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8
work="$(mktemp -d "${TMPDIR:-/tmp}/tafelmond-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
status=0
build-bench/bench/bench_suite build-bench/bench "$work" assets "$RUNS" || status=$?
echo
# The random seating on a large class; its own runs per measurement.
build-bench/bench/seating/bench_seating || status=$?
echo
# Groups under the seat rules and the mixing of boys and girls.
build-bench/bench/groups/bench_groups || status=$?
exit "$status"
