#!/bin/bash
# Serves one level as the level of the day on 127.0.0.1, for the game to fetch:
#
#   bash scripts/serve-level.sh LEVEL.lua [PORT]
#
# The level (plain Lua text, such as the edited_level.lua that Escape saves) is
# encrypted with zo-data under the content key of the build that scripts/run.sh makes
# (build-run/, or the folder ZO_RUN_BUILD_DIR names), and served beside the server's
# answer until Ctrl-C. Start the game with the address the script prints.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
	echo "Usage: bash scripts/serve-level.sh LEVEL.lua [PORT]" >&2
	exit 2
fi
level=$1
port=${2:-8000}
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZO_RUN_BUILD_DIR:-build-run}
case $build in
	/*) ;;
	*) build=$top/$build ;;
esac
if [ ! -x "$build/tools/zo-data" ] || [ ! -f "$build/content.key" ]; then
	echo "No game built in $build: run scripts/run.sh first" >&2
	exit 1
fi

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$build/tools/zo-data" encrypt "$build/content.key" "$level" "$folder/level.lua"
# The answer to every query: where the level is, the day it is for, and no error.
printf 'url,http://127.0.0.1:%s/level.lua,today,%s,seconds-to-next,86400,error,0' "$port" "$(date -u +%F)" \
	> "$folder/today"

# The command names the build whose key encrypted the level, when it is not run.sh's
# own, and a run.sh that is found from wherever it is pasted.
run=scripts/run.sh
[ "$PWD" = "$top" ] || run=$top/scripts/run.sh
start="ZO_LEVEL_SERVER=http://127.0.0.1:$port/today bash $(printf '%q' "$run")"
if [ -n "${ZO_RUN_BUILD_DIR:-}" ]; then
	start="ZO_RUN_BUILD_DIR=$(printf '%q' "$build") $start"
fi
echo "Serving $level as the level of the day. Start the game with:"
echo "  $start"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$folder"
