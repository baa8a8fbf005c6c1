#!/usr/bin/env bash
# Builds the program and starts it in the user's work directory, which is made from data/ on the
# first run: $XDG_DATA_HOME/zelvik, else ~/.local/share/zelvik. Arguments go to the program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

source tools/build-setup.sh
configure_build
cmake --build "$build" -j "$(nproc)" --target zelvik

data_home=${XDG_DATA_HOME:-}
case "$data_home" in /*) ;; *) data_home="$HOME/.local/share" ;; esac
work="$data_home/zelvik"
if [ ! -e "$work/Zelvik.ini" ]; then
  echo "Making the work directory $work from data/"
  mkdir -p "$work"
  # Existing files are kept: the user's own work is never overwritten.
  cp -rn data/. "$work/"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  echo "Run it under a virtual display instead:  xvfb-run -a -s '-screen 0 1280x1024x24' $0" >&2
  exit 1
fi

program="$top/$build/app/zelvik"
# The work directory is the current directory at start-up.
cd "$work"
exec "$program" "$@"
