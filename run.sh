#!/usr/bin/env bash
# Builds the program tree under build/EK/ and starts EK on the bundled example.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEK_BUILD_TESTS=OFF -DEK_TREE="$PWD/build/EK"
cmake --build "$build" -j "$(nproc)" --target EK
cd build/EK/System/Esempi
exec ../EK "$@"
