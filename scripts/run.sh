#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Extra arguments go to the
# program (see --help). With no display it runs on SDL's offscreen driver for a few
# seconds and writes a screenshot of the last frame, saying where.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# The program: the framework's demo application until the game's own exists.
target=zo-demo

bash scripts/install-deps.sh

build=${ZO_RUN_BUILD_DIR:-build-run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZO_TESTS=OFF >/dev/null
cmake --build "$build" --target "$target" -j "$(nproc)"
program="$build/zo3d/$target"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$program" "$@"
fi
# The option list opens no window: it is printed as it is, with no word about the display.
for arg in "$@"; do
  if [[ "$arg" == "--help" || "$arg" == "-h" ]]; then
    exec "$program" "$@"
  fi
done

screenshot=${ZO_SCREENSHOT:-$top/$build/screenshot.png}
echo "No display found: running offscreen for a few seconds."
SDL_VIDEODRIVER=offscreen "$program" --frames 1200 --screenshot "$screenshot" "$@"
