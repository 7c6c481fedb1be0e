#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: installs missing Debian packages,
# configures and builds. Fast when nothing changed.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-translations-l10n libgl-dev
          nlohmann-json3-dev fonts-dejavu-core fonts-noto-color-emoji)
if [ "${TAFELMOND_WITH_TEST_TOOLS:-0}" = 1 ]; then
    # pdftotext/pdfimages read PDFs; the packaging test validates the
    # installed desktop entry and AppStream metainfo.
    PACKAGES+=(poppler-utils openssl desktop-file-utils appstream)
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

if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build -j "$(nproc)"
