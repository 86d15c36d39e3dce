#!/usr/bin/env bash
# Installs what is missing, builds the game and its demo data and starts it. Extra
# arguments go to the program (--help lists them, with no build); the data folder is the
# build's, where the data build writes data_iphone/ and its content.key. With no display
# it runs on SDL's offscreen driver for a few seconds and writes a screenshot of the last
# frame, saying where.
set -euo pipefail

# The program's own list (CommandLine::usage); tools_tests holds the two the same.
usage() {
  cat <<'EOF'
Usage: bash scripts/run.sh [options]
Builds the game in build-run/ (or the folder ZO_RUN_BUILD_DIR names) and starts it with these options:
  --data DIR         read-only data folder holding data_iphone/ (default: data/ beside the program)
  --docs DIR         documents folder for settings and saved files (default: $XDG_DATA_HOME/zo/, or ~/.local/share/zo/ when XDG_DATA_HOME is unset or not absolute)
  --content-key FILE the key of the game's data (default: content.key in the data folder)
  --device NAME      iphone (a window of 480x320) or iphone4 (960x640); default iphone
  --frames N         quit after N frames
  --screenshot FILE  write the last frame as a PNG file before quitting
  --help             show this list
run.sh gives the program --data with its build folder; a --data given here comes later and wins.
With no display it runs offscreen for 1200 frames and writes the last frame to screenshot.png in the build folder, or to the file ZO_SCREENSHOT names.
EOF
}

# The list needs no build: it is printed before anything is installed or built. An
# option's value is not an option, as the program reads it.
skip=0
for arg in "$@"; do
  if ((skip)); then
    skip=0
  elif [[ "$arg" == "--help" || "$arg" == "-h" ]]; then
    usage
    exit 0
  elif [[ "$arg" =~ ^--(data|docs|content-key|device|frames|screenshot)$ ]]; then
    skip=1
  fi
done

here=$PWD
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

target=zo

bash scripts/install-deps.sh

# A relative build folder is taken from the repository's top, as in test.sh; from here
# on it is absolute, so every path below holds whichever way it was given.
build=${ZO_RUN_BUILD_DIR:-build-run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZO_TESTS=OFF >/dev/null
build=$(cd "$build" && pwd)
cmake --build "$build" -j "$(nproc)"
program="$build/source/$target"
# A --data given to this script comes later and wins.
data=(--data "$build")
# The program runs where the command was run, so relative paths among the arguments
# (--docs, --screenshot) name what the user meant.
cd "$here"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$program" "${data[@]}" "$@"
fi

# A relative ZO_SCREENSHOT names a file from the folder the command was run in; the
# program says where it wrote it.
screenshot=${ZO_SCREENSHOT:-$build/screenshot.png}
echo "No display found: running offscreen and silent for a few seconds."
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} "$program" "${data[@]}" --frames 1200 --screenshot "$screenshot" "$@"
