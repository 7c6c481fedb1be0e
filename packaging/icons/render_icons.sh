#!/usr/bin/env bash
# Renders the PNG sizes of the program icon from tafelmond.svg (ImageMagick).
# The PNGs are committed; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p png
for size in 16 22 24 32 48 64 128 256; do
    # No time stamps in the files, so an unchanged SVG gives unchanged PNGs.
    convert -background none -density 384 tafelmond.svg -resize "${size}x${size}" \
        -define png:exclude-chunks=date,time +set date:create +set date:modify \
        "PNG32:png/tafelmond-${size}.png"
done
