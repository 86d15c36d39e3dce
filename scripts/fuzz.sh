#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan, folder build-fuzz) and runs them.
#
#   scripts/fuzz.sh                 every target, 60 seconds each
#   scripts/fuzz.sh png 900         one target for 15 minutes
#   scripts/fuzz.sh all 900         every target, ZO_FUZZ_JOBS (4) side by side
#   scripts/fuzz.sh list            the target names
#
# Each target keeps its growing corpus in build-fuzz/fuzz/corpus/<target> (started
# from the generated seeds) and writes what it finds to build-fuzz/fuzz/findings/<target>.
# The log is build-fuzz/fuzz/logs/<target>.log. A finding, once mended, goes to
# fuzz/regressions/<target>/ so the normal test build replays it.
# ZO_FUZZ_KEEP_GOING=1 keeps a target running past findings (libFuzzer's fork mode),
# for a target with a fault that is known and not yet mended.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

targets_all=(bmp tga png diz pvr huffman16 bundle properties wav mp3 chunk luatable http levelanswer level tablesave)
target=${1:-all}
seconds=${2:-60}
jobs=${ZO_FUZZ_JOBS:-4}
build=${ZO_FUZZ_BUILD_DIR:-build-fuzz}

if [[ "$target" == list ]]; then
  printf '%s\n' "${targets_all[@]}"
  exit 0
fi
if [[ "$target" == all ]]; then
  targets=("${targets_all[@]}")
else
  [[ " ${targets_all[*]} " == *" $target "* ]] || { echo "fuzz.sh: no target $target (see: fuzz.sh list)" >&2; exit 2; }
  targets=("$target")
fi

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZO_FUZZ=ON -DZO_TESTS=ON >/dev/null
cmake --build "$build" --target fuzz-all -j "${ZO_BUILD_JOBS:-4}"

# Targets that read files write them to a scratch folder: keep it in memory,
# as a disk file truncated at every run costs more than the parsing.
[[ -d /dev/shm ]] && export TMPDIR=${ZO_FUZZ_TMPDIR:-/dev/shm}

run_one() {
  local t=$1 out=$build/fuzz
  local corpus=$out/corpus/$t findings=$out/findings/$t
  mkdir -p "$corpus" "$findings" "$out/logs"
  cp -n "$out/seeds/$t"/* "$corpus"/ 2>/dev/null || true
  local max_len=16384
  [[ "$t" == mp3 ]] && max_len=32768
  local extra=()
  [[ "${ZO_FUZZ_KEEP_GOING:-0}" == 1 ]] && extra=(-fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1)
  local regressions=()
  [[ -d fuzz/regressions/$t ]] && regressions=(fuzz/regressions/$t)
  "$out/fuzz_$t" "$corpus" "${regressions[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -timeout=10 -max_len=$max_len -print_final_stats=1 -artifact_prefix="$findings/" "${extra[@]}" \
    >"$out/logs/$t.log" 2>&1
}

# Each target reports in a line of its own; the script fails when any target found something.
fuzz_one() {
  if run_one "$1"; then
    echo "fuzz $1: no finding"
  else
    echo "fuzz $1: FINDING, see $build/fuzz/logs/$1.log"
    return 1
  fi
}

status=0
pids=()
for t in "${targets[@]}"; do
  fuzz_one "$t" &
  pids+=($!)
  if ((${#pids[@]} >= jobs)); then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
exit $status
