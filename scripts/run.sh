#!/usr/bin/env bash
# Installs what is missing, builds the game and its demo data and starts it. Extra
# arguments go to the program (see --help); the data folder is the build's, where the
# data build writes data_iphone/ and its content.key. With no display it runs on SDL's
# offscreen driver for a few seconds and writes a screenshot of the last frame, saying where.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

target=zo

bash scripts/install-deps.sh

build=${ZO_RUN_BUILD_DIR:-build-run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZO_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
program="$build/source/$target"
# A --data given to this script comes later and wins.
data=(--data "$(cd "$build" && pwd)")

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$program" "${data[@]}" "$@"
fi

screenshot=${ZO_SCREENSHOT:-$top/$build/screenshot.png}
echo "No display found: running offscreen and silent for a few seconds."
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} "$program" "${data[@]}" --frames 1200 --screenshot "$screenshot" "$@"
