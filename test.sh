#!/usr/bin/env bash
# Builds EK with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test; then the tests of the engine's worker threads under ThreadSanitizer
# (build/tsan); then builds the fuzz targets with clang (build/fuzz) and
# replays every input of their corpora once.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh

build=build/test
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DEK_SANITIZE=ON -DEK_WERROR=ON -DEK_BUILD_TESTS=ON -DEK_BUILD_BENCH=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900

# The engine's worker threads under ThreadSanitizer: the suites of the engine
# and of the platform built with it, their tests of threads and of the
# domains and coefficients that run on them (fewer random sections than the
# main build compares).
tsan=build/tsan
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DEK_TSAN=ON -DEK_WERROR=OFF -DEK_BUILD_TESTS=ON -DEK_BUILD_BENCH=OFF
cmake --build "$tsan" -j "$jobs" --target engine_tests platform_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
"$tsan/tests/platform/platform_tests" --gtest_brief=1 --gtest_filter='Memory.*'
EK_THREAD_SECTIONS=3 "$tsan/tests/engine/engine_tests" --gtest_brief=1 \
  --gtest_filter='*Thread*:DomainDriverTest.*:Domain3DTest.*:VerificationTest.*'
unset TSAN_OPTIONS

# The fuzz targets replay their corpora (scripts/fuzz.sh runs them for longer).
rc=0
scripts/fuzz-build.sh || rc=$?
if [ "$rc" -eq 0 ]; then
  ctest --test-dir build/fuzz --output-on-failure -j "$jobs" --timeout 300
elif [ "$rc" -ne 3 ]; then
  exit "$rc"
fi
