#!/usr/bin/env bash
# Remakes the content that ships in data/ (the basic shapes, the sample scene and its textures
# and sound, the sample character, skirt pattern and garment scene) with
# tools/make_sample_data.cpp, through the engine's own writers.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

source tools/build-setup.sh
configure_build
cmake --build "$build" -j "$(nproc)" --target make_sample_data
"$build/tools/make_sample_data" "$top/data"
