#!/usr/bin/env bash
# Builds the program tree under build/EK/ and starts EK in its examples
# folder, on the document given (by default the bundled example).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEK_BUILD_TESTS=OFF -DEK_TREE="$PWD/build/EK"
cmake --build "$build" -j "$(nproc)" --target ek_tree
if [ $# -eq 0 ]; then
  set -- Rettangolo-300x500.EK
fi
cd build/EK/System/Esempi
exec ../EK "$@"
