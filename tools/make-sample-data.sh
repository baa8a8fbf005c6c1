#!/usr/bin/env bash
# Remakes the content that ships in data/ (the basic shapes, the sample scene and its textures
# and sound) with tools/make_sample_data.cpp, through the engine's own writers.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash tools/install-deps.sh

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
build=${ZELVIK_BUILD_DIR:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target make_sample_data
"$build/tools/make_sample_data" "$top/data"
