#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test, then each benchmark once
# and each fuzz target for a short fixed time. Usage: tools/test.sh [ctest arguments...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash tools/install-deps.sh

jobs=$(nproc)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

build=${ZELVIK_BUILD_DIR:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"

# Benchmarks: each once, briefly, so that they keep working; their figures are printed.
if [ "${ZELVIK_SKIP_BENCH:-0}" != 1 ]; then
  for b in "$build"/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.01
  done
fi

# Fuzz targets: a separate clang build with libFuzzer and sanitizers.
if [ "${ZELVIK_SKIP_FUZZ:-0}" != 1 ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  bash tools/fuzz.sh "${ZELVIK_FUZZ_SECONDS:-20}"
fi

# Tests last, so that their summary closes the output. GUI tests need a display.
run=()
if [ -z "${DISPLAY:-}" ]; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
"${run[@]}" ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
