#!/usr/bin/env bash
# Builds every libFuzzer target (clang with AddressSanitizer and UBSan) in
# build-fuzz and runs each one for the given number of seconds, one after the
# other, starting from the sample and hostile files under tests/data.
# Usage: fuzz/run.sh [seconds per target, default 60]
# Findings are written to build-fuzz/findings/; the script then fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
case "$seconds" in
    ''|*[!0-9]*) echo "Aufruf: fuzz/run.sh [Sekunden je Ziel]" >&2; exit 2 ;;
esac

TAFELMOND_WITH_FUZZ_TOOLS=1 scripts/setup.sh --packages-only

if [ ! -f build-fuzz/CMakeCache.txt ]; then
    launcher=()
    if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DTAFELMOND_FUZZ=ON "${launcher[@]}"
fi
cmake --build build-fuzz -j "$(nproc)" --target fuzz_targets

# Seeds per reader: CSV, spreadsheet and update files for their readers, JSON files for
# every other one (all stored and chosen files are JSON).
seeds_for() {
    case "$1" in
        fuzz_csv) echo tests/data/*.csv tests/data/hostile/csv/* ;;
        # Not the 130 MB zip bombs: each run of them takes a second.
        fuzz_xlsx) find tests/data/import -name '*.xlsx' ! -name 'entpackt*' ;;
        fuzz_ods) echo tests/data/import/*.ods ;;
        fuzz_update_file) echo tests/data/*.txt tests/data/hostile/update/* ;;
        *) echo tests/data/*.json tests/data/hostile/json/* ;;
    esac
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
mkdir -p build-fuzz/findings
failed=()
for source in fuzz/fuzz_*.cpp; do
    name="$(basename "$source" .cpp)"
    [ "$name" = fuzz_support ] && continue
    target="build-fuzz/fuzz/$name"
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    # shellcheck disable=SC2046
    cp -n $(seeds_for "$name") "$corpus"/ 2>/dev/null || true
    echo "== $name: $seconds s"
    if ! "$target" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="build-fuzz/findings/$name-" -print_final_stats=1 \
            >/dev/null 2>"build-fuzz/$name.log"; then
        failed+=("$name")
        tail -n 40 "build-fuzz/$name.log"
    else
        grep -E "stat::number_of_executed_units|cov:" "build-fuzz/$name.log" | tail -n 2 || true
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Fehler gefunden in: ${failed[*]} (siehe build-fuzz/findings/ und build-fuzz/*.log)" >&2
    exit 1
fi
echo "Alle Fuzz-Ziele liefen ohne Befund."
