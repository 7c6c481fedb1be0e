#!/usr/bin/env bash
# Shared set-up of run.sh, test.sh and the CI: installs missing Debian
# packages, configures and builds. Fast when nothing changed.
#   TAFELMOND_WITH_TEST_TOOLS=1  also the tools the tests call
#   TAFELMOND_WITH_FUZZ_TOOLS=1  also clang and libFuzzer (fuzz/run.sh)
#   --packages-only              install, but do not build
#   --program-only               build the program alone, not the tests
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-translations-l10n libgl-dev
          nlohmann-json3-dev libquazip1-qt6-dev fonts-dejavu-core fonts-noto-color-emoji)
if [ "${TAFELMOND_WITH_TEST_TOOLS:-0}" = 1 ]; then
    # pdftotext/pdfimages read PDFs; the packaging test validates the
    # installed desktop entry and AppStream metainfo; the presentation tests
    # run a two-screen X display with a window manager (xvfb, openbox) and
    # plug offscreen screens in and out (a private Qt header).
    PACKAGES+=(poppler-utils openssl desktop-file-utils appstream xvfb openbox qt6-base-private-dev)
fi
if [ "${TAFELMOND_WITH_FUZZ_TOOLS:-0}" = 1 ]; then
    PACKAGES+=(clang libfuzzer-14-dev libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installiere fehlende Pakete: ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "${1:-}" = "--packages-only" ]; then
    exit 0
fi

if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [ "${1:-}" = "--program-only" ]; then
    cmake --build build -j "$(nproc)" --target tafelmond
else
    cmake --build build -j "$(nproc)"
fi
