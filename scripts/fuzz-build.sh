#!/usr/bin/env bash
# Configures and builds the fuzz targets with clang in build/fuzz (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer). Exit code 3, with a message,
# when clang or its fuzzer runtime is not installed.
# usage: scripts/fuzz-build.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz targets skipped: clang++ is not installed (scripts/deps.sh installs clang and libclang-rt-14-dev)"
  exit 3
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  echo "fuzz targets skipped: clang++ cannot link libFuzzer (install libclang-rt-14-dev)"
  exit 3
fi

build=build/fuzz
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1" -DEK_FUZZ=ON >/dev/null
cmake --build "$build" -j "$jobs" --target ek_fuzz_targets ek_fuzz_seeds
