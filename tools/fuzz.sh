#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each for the given number of seconds, several at a time. A crash fails the run and leaves its
# input in build-fuzz/. Usage: tools/fuzz.sh [seconds per target]
# Environment: ZELVIK_FUZZ_BUILD_DIR (build-fuzz), ZELVIK_FUZZ_JOBS (half the cores).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${1:-20}
build=${ZELVIK_FUZZ_BUILD_DIR:-build-fuzz}
cores=$(nproc)
jobs=${ZELVIK_FUZZ_JOBS:-$(( cores > 1 ? cores / 2 : 1 ))}

# "about 40 s" or "about 3 min".
about() { if [ "$1" -lt 90 ]; then echo "about $1 s"; else echo "about $(( ($1 + 30) / 60 )) min"; fi; }

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
echo "== fuzz build ($build, clang with libFuzzer): about 1 min from scratch, seconds when up to date"
[ -f "$build/CMakeCache.txt" ] || CC=clang CXX=clang++ cmake -S . -B "$build" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVIK_FUZZ=ON >/dev/null
cmake --build "$build" -j "$cores"

targets=()
for f in "$build"/fuzz/fuzz_*; do
  [ -f "$f" ] && [ -x "$f" ] && targets+=("$(basename "$f")")
done
[ ${#targets[@]} -gt 0 ] || exit 0
[ "$jobs" -le ${#targets[@]} ] || jobs=${#targets[@]}
rounds=$(( (${#targets[@]} + jobs - 1) / jobs ))
echo "== fuzzing: ${#targets[@]} targets x ${seconds} s, $jobs at a time = $(about $(( rounds * seconds + 5 )))"

mkdir -p "$build/corpus"
run_one() {
  local name=$1 seeds=() max_len=4096 largest
  mkdir -p "$build/corpus/$name"
  if [ -d "fuzz/seeds/${name#fuzz_}" ]; then
    seeds=("$top/fuzz/seeds/${name#fuzz_}")
    # Room to grow: twice the largest seed (libFuzzer would stop at the largest).
    largest=$(find "${seeds[0]}" -type f -printf '%s\n' | sort -n | tail -n 1)
    [ -n "$largest" ] && [ $(( 2 * largest )) -gt $max_len ] && max_len=$(( 2 * largest ))
  fi
  # Headless whatever the terminal: no display and no session bus (SDL asks the bus through
  # the display), the silent audio driver; system libraries that leak at exit are suppressed.
  local status=0
  (cd "$build" && env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=disabled: \
     SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy LSAN_OPTIONS="suppressions='$top/tools/lsan.supp'" \
     "./fuzz/$name" -max_total_time="$seconds" -max_len="$max_len" -timeout=60 -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="$top/$build/" "corpus/$name" "${seeds[@]}") \
    >"$build/corpus/$name.log" 2>&1 || status=$?
  echo "$status" >"$build/corpus/$name.status"
}

for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  rm -f "$build/corpus/$name.status"
  run_one "$name" &
done
wait

failed=0
for name in "${targets[@]}"; do
  log="$build/corpus/$name.log"
  if [ "$(cat "$build/corpus/$name.status" 2>/dev/null)" != 0 ]; then
    tail -n 60 "$log"
    echo "$name failed: a crash, leak or hang (its input is in $build/)"
    failed=1
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  echo "$name: ${runs:-?} inputs, ${rate:-?} inputs/s, corpus $(ls "$build/corpus/$name" | wc -l) files"
done
exit $failed
