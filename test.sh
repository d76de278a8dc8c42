#!/usr/bin/env bash
# Builds EK with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test; then builds the fuzz targets with clang (build/fuzz) and replays every
# input of their corpora once.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh

build=build/test
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DEK_SANITIZE=ON -DEK_WERROR=ON -DEK_BUILD_TESTS=ON -DEK_BUILD_BENCH=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900

# The fuzz targets replay their corpora (scripts/fuzz.sh runs them for longer).
rc=0
scripts/fuzz-build.sh || rc=$?
if [ "$rc" -eq 0 ]; then
  ctest --test-dir build/fuzz --output-on-failure -j "$jobs" --timeout 300
elif [ "$rc" -ne 3 ]; then
  exit "$rc"
fi
