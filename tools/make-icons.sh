#!/usr/bin/env bash
# Renders the resource browser's file-kind pictures (tools/icons/*.svg) into data/图标/ as the
# 50 x 50 JPEG files it shows for bodies, scenes, motions and sounds without a thumbnail.
# Needs ImageMagick (tools/install-deps.sh installs it).
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
out="$top/data/图标"
mkdir -p "$out"

# ImageMagick 6's own name first: another "convert" may come earlier on the PATH.
convert_tool=""
for candidate in convert-im6.q16 magick convert; do
  if command -v "$candidate" >/dev/null 2>&1; then convert_tool="$candidate"; break; fi
done
if [ -z "$convert_tool" ]; then
  echo "make-icons.sh: ImageMagick is missing (run tools/install-deps.sh)" >&2
  exit 1
fi

for svg in "$top"/tools/icons/*.svg; do
  name="$(basename "$svg" .svg)"
  "$convert_tool" -background white "$svg" -flatten -resize '50x50!' -quality 92 "$out/$name.jpg"
  echo "$out/$name.jpg"
done

# The program's own icon, at the sizes the desktop's icon theme holds (installed by cmake --install).
program_icons="$top/tools/icons/program"
for size in 48 64 128 256; do
  "$convert_tool" -background none "$program_icons/zelvik.svg" -resize "${size}x${size}" "$program_icons/zelvik-$size.png"
  echo "$program_icons/zelvik-$size.png"
done
