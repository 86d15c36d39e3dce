#!/usr/bin/env bash
# Installs what is missing, builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. Extra arguments go to ctest
# (for example: scripts/test.sh -L core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/install-deps.sh

build=${ZO_TEST_BUILD_DIR:-build}
jobs=$(nproc)
# Line tables (-g1) are all the sanitizers' reports need, and take a third less to
# build than full debug information.
# A warning in the project's own code fails the build (ZO_WERROR).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DZO_SANITIZE=ON -DZO_TESTS=ON \
  -DZO_WERROR=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
