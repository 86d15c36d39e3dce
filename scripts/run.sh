#!/usr/bin/env bash
# Installs what is missing, builds the game and its demo data and starts it. Extra
# arguments go to the program (see --help); the data folder is the build's, where the
# data build writes data_iphone/ and its content.key. With no display it runs on SDL's
# offscreen driver for a few seconds and writes a screenshot of the last frame, saying where.
set -euo pipefail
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
# The option list opens no window: it is printed as it is, with no word about the display.
for arg in "$@"; do
  if [[ "$arg" == "--help" || "$arg" == "-h" ]]; then
    exec "$program" "$@"
  fi
done

# A relative ZO_SCREENSHOT names a file from the folder the command was run in; the
# program says where it wrote it.
screenshot=${ZO_SCREENSHOT:-$build/screenshot.png}
echo "No display found: running offscreen and silent for a few seconds."
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} "$program" "${data[@]}" --frames 1200 --screenshot "$screenshot" "$@"
