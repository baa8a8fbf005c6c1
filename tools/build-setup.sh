# Sourced by the tools' scripts from the repository's top: installs what is missing, sets
# `generator` (Ninja where it is installed) and `build` (ZELVIK_BUILD_DIR, else build);
# `configure_build` configures the Release build there unless it already is.
bash tools/install-deps.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
build=${ZELVIK_BUILD_DIR:-build}
configure_build() {
  [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
}
