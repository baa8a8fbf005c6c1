#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test: each benchmark once, each
# fuzz target for a short fixed time, the headless tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, then all tests. Usage: tools/test.sh [ctest arguments...]
# Environment: ZELVIK_BUILD_DIR (build; the fuzz and sanitizer builds go to <it>-fuzz and
# <it>-asan), ZELVIK_FUZZ_SECONDS (20), ZELVIK_SKIP_BENCH, ZELVIK_SKIP_FUZZ, ZELVIK_SKIP_SANITIZE.
# The same from a desktop terminal as from a plain shell: the window tests get their own
# virtual display, and nothing else opens one.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

source tools/build-setup.sh

jobs=$(nproc)
export ZELVIK_FUZZ_BUILD_DIR=${ZELVIK_FUZZ_BUILD_DIR:-$build-fuzz}
asan=${ZELVIK_ASAN_BUILD_DIR:-$build-asan}
# Headless programs: the silent audio driver, no display, no session bus.
headless=(env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=disabled: SDL_AUDIODRIVER=dummy)
test_count() { ctest --test-dir "$1" -N | sed -n 's/^Total Tests: *//p'; }

echo "== build ($build): about 1 min from scratch on 8 cores, seconds when up to date"
configure_build
cmake --build "$build" -j "$jobs"

# Benchmarks: each once, briefly, so that they keep working; their figures are printed.
if [ "${ZELVIK_SKIP_BENCH:-0}" != 1 ]; then
  benches=()
  for b in "$build"/bench/bench_*; do [ -f "$b" ] && [ -x "$b" ] && benches+=("$b"); done
  echo "== benchmarks: ${#benches[@]} programs, each once briefly = about $(( 2 * ${#benches[@]} + 5 )) s"
  for b in "${benches[@]}"; do
    echo "== $(basename "$b")"
    "${headless[@]}" ZELVIK_BENCH_BRIEF=1 "$b" --benchmark_min_time=0.01
  done
fi

# Fuzz targets: a separate clang build with libFuzzer and sanitizers (prints its own phases).
if [ "${ZELVIK_SKIP_FUZZ:-0}" != 1 ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  bash tools/fuzz.sh "${ZELVIK_FUZZ_SECONDS:-20}"
fi

# The headless test folders again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (gcc). Leaks in system libraries at exit are suppressed by name (tools/lsan.supp).
if [ "${ZELVIK_SKIP_SANITIZE:-0}" != 1 ]; then
  # Quoted: the sanitizers split their options at blanks, and the clone's path may have some.
  export LSAN_OPTIONS="suppressions='$top/tools/lsan.supp':print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1"
  echo "== sanitizer build ($asan, headless test folders only): about 2 min from scratch on 8 cores"
  # Optimised as the release build (the simulation tests are long), asserts kept.
  asan_generator=("${generator[@]}")
  [ -f "$asan/CMakeCache.txt" ] && asan_generator=()
  cmake -S . -B "$asan" "${asan_generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g" \
    -DZELVIK_SANITIZE=ON -DZELVIK_GUI_TESTS=OFF >/dev/null
  # Building lists each program's tests by running it, sanitized as well.
  "${headless[@]}" cmake --build "$asan" -j "$jobs" --target headless_tests
  echo "== sanitizer tests: $(test_count "$asan") tests, $jobs at a time = about 30 s (at most 5 min a test)"
  log="$asan/sanitizer-tests.log"
  if ! "${headless[@]}" ctest --test-dir "$asan" --output-on-failure -j "$jobs" --timeout 300 >"$log" 2>&1; then
    grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed ' "$log" | tail -n 300
    echo "sanitizer tests failed (whole output in $log)"
    exit 1
  fi
  tail -n 4 "$log"
  unset LSAN_OPTIONS UBSAN_OPTIONS
fi

# Tests last, so that their summary closes the output. The window tests run on a virtual
# display of their own, also under a desktop session.
echo "== tests: $(test_count "$build") tests, $jobs at a time (window tests one by one) = about 1 min (at most 10 min a test)"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 "$@"
