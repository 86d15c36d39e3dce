#!/usr/bin/env bash
# Runs the game under address-space limits (prlimit --as) from FROM to TO MB in steps of
# STEP MB, on a level of BOXES wooden boxes at one spot resting on BEAMS static beams
# stacked at one spot (the game makes 16 of them), whose build and first step take about
# as much memory as the limits give.
# Each run has a fresh documents folder and ends after a few seconds of play (SIGTERM).
# Memory that runs out must end the run as the game's own failure with the settings
# saved; a run that has the memory plays on and saves them when it ends. Prints a line a
# run and a count of each ending:
#   saved      "Exception from game: " (or "Unknown exception from game!"), status 1,
#              settings.lua written
#   played on  status 0 after SIGTERM, settings.lua written
#   LOST       any other ending: settings.lua missing, a save that failed, a crash
# The exit status is 1 when any run lost.
#
# Sanitizer builds reserve terabytes of address space and cannot start under such a
# limit: give it a release build of the program and its data, for example
#   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel
#   taskset -c 4,5,6,7 scripts/memory-sweep.sh build-rel
#
# usage: scripts/memory-sweep.sh BUILD [FROM TO STEP [BOXES BEAMS [PLAY JOBS]]]
# (defaults 1100 2000 10, 80000 16, 40 seconds of play after the level's build, 2 runs
# side by side)
set -euo pipefail

build=$(cd "${1:?usage: scripts/memory-sweep.sh BUILD [FROM TO STEP [BOXES BEAMS [PLAY JOBS]]]}" && pwd)
from=${2:-1100}
to=${3:-2000}
step=${4:-10}
boxes=${5:-80000}
beams=${6:-16}
play=${7:-40}
jobs=${8:-2}

program=$build/source/zo
key=$build/content.key
for needed in "$program" "$key" "$build/data_iphone" "$build/tools/zo-data"; do
  [[ -e "$needed" ]] || { echo "missing $needed: build zo and zo-demo-data in $build" >&2; exit 2; }
done

# ZO_SWEEP_KEEP=1 keeps the runs' folders and output, and says where.
work=$(mktemp -d)
if [[ "${ZO_SWEEP_KEEP:-}" == 1 ]]; then
  echo "runs in $work" >&2
else
  trap 'rm -rf "$work"' EXIT
fi

# The build's data with the level in place of level 1, which the demo plays by itself.
data=$work/data
mkdir -p "$data/data_iphone/levels"
for part in "$build"/data_iphone/*; do
  [[ "$(basename "$part")" == levels ]] || ln -s "$part" "$data/data_iphone/$(basename "$part")"
done
ln -s "$build/data_iphone/levels/level2.lua" "$data/data_iphone/levels/level2.lua"
awk -v boxes="$boxes" -v beams="$beams" 'BEGIN {
  print "world={"
  for (i = 0; i < beams; ++i) printf "b%d={definition=\"stone_beam\",x=19,y=-4.25},\n", i
  for (i = 0; i < boxes; ++i) printf "w%d={definition=\"wood_box\",x=19,y=-5.5},\n", i
  print "}"
}' > "$work/level.lua"
"$build/tools/zo-data" encrypt "$key" "$work/level.lua" "$data/data_iphone/levels/level1.lua"

# One run under the limit; prints "<limit> <ending> <status> <what it said>".
run() {
  local limit=$1
  local docs=$work/docs-$limit
  mkdir "$docs"
  local status=0
  # The level is built a second after the start, and its first step can take a while;
  # SIGTERM comes between frames, and the program saves the settings as a quit does.
  SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
    timeout --preserve-status -s TERM -k 120 "$((play + 5))" prlimit --as=$((limit * 1024 * 1024)) \
    "$program" --data "$data" --docs "$docs" --content-key "$key" --frames 1000000 \
    > "$docs.out" 2>&1 || status=$?
  local said
  said=$(grep -E -m1 "exception from game|Exception from game" "$docs.out" | tr -d '\n' || true)
  local ending
  if [[ ! -s "$docs/settings.lua" ]] || grep -q "while saving the settings" "$docs.out"; then
    ending=LOST
  elif [[ $status -eq 1 && -n "$said" ]]; then
    ending=saved
  elif [[ $status -eq 0 && -z "$said" ]]; then
    ending=played-on
  else
    ending=LOST
  fi
  echo "$limit $ending $status $said"
}
export -f run
export work data program key play

seq "$from" "$step" "$to" | xargs -P "$jobs" -I{} bash -c 'run {}' | sort -n | tee "$work/results"
echo "limits: $(wc -l < "$work/results"), saved: $(grep -c ' saved ' "$work/results" || true)," \
  "played on: $(grep -c ' played-on ' "$work/results" || true), lost: $(grep -c ' LOST ' "$work/results" || true)"
! grep -q ' LOST ' "$work/results"
