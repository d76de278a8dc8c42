#!/usr/bin/env bash
# Builds the program tree under build/EK/ and opens the EK window in its
# examples folder, on the document given (by default the bundled example).
# Without a display it says so in one line and stops, before the build.
set -euo pipefail
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: EK opens a window and needs a display (DISPLAY is not set); start it from a desktop session." >&2
  exit 1
fi
# Documents named from the folder the script was started in.
documents=()
for a in "$@"; do
  if [ -e "$a" ]; then documents+=("$(realpath "$a")"); else documents+=("$a"); fi
done
cd "$(dirname "$0")"
scripts/deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEK_BUILD_TESTS=OFF -DEK_TREE="$PWD/build/EK"
cmake --build "$build" -j "$(nproc)" --target ek_tree
if [ ${#documents[@]} -eq 0 ]; then
  documents=(Rettangolo-300x500.EK)
fi
cd build/EK/System/Esempi
exec ../EK "${documents[@]}"
