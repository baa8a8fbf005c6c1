#!/usr/bin/env bash
# Writes the seeds of the fuzz targets that make their own (their well-formed files, written by
# the program's own writers) into fuzz/seeds/<target>/. Usage: tools/make-fuzz-seeds.sh [target...]
# (default: every target that writes its own). Run it again when a writer's format changes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${ZELVIK_FUZZ_BUILD_DIR:-build-fuzz}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(scene_file scene_description area_section body_file camera_file
  characters_section object_file wall_section)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] || CC=clang CXX=clang++ cmake -S . -B "$build" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVIK_FUZZ=ON
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
for t in "${targets[@]}"; do
  mkdir -p "fuzz/seeds/$t"
  ZELVIK_FUZZ_WRITE_SEEDS="$top/fuzz/seeds/$t" "$build/fuzz/fuzz_$t" >/dev/null
  echo "fuzz/seeds/$t: $(ls "fuzz/seeds/$t" | tr '\n' ' ')"
done
