#!/usr/bin/env bash
# Remakes the 3D font's glyph file data/物体/英文字体/QOT3DFont.ojt with tools/make_glyph_font.cpp
# from DejaVu Sans Bold (fonts-dejavu-core, installed by tools/install-deps.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

source tools/build-setup.sh
configure_build
cmake --build "$build" -j "$(nproc)" --target make_glyph_font
"$build/tools/make_glyph_font" /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
  "$top/data/物体/英文字体/QOT3DFont.ojt"
