#!/usr/bin/env bash
# Builds and runs the groups-with-rules benchmark in build-bench/groups.
# Usage: bench/groups/run.sh [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${BENCH_BUILD_DIR:-$here/../../build-bench}/groups"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$build" >/dev/null
exec "$build/bench_groups" "$@"
