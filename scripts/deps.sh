#!/usr/bin/env bash
# Installs with apt-get the Debian packages the build needs, when missing.
# usage: scripts/deps.sh [extra packages...]
set -euo pipefail

# The build (the window toolkit, its translations, which its own dialogs
# speak in the desktop's language, and the fonts it draws with, Chinese and
# Japanese letters among them, which file names may hold), then the tests
# of the program window (a display of its own with a window manager, key
# presses, screenshots, the X library whose paint events hold a program at
# a step) and of its printing (the pages of a PDF), then clang with its
# sanitizer and libFuzzer runtime for the fuzz targets.
packages=(g++ cmake ninja-build make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev qt6-translations-l10n fonts-dejavu-core fonts-liberation fonts-wqy-microhei
          xvfb xauth xdotool imagemagick twm libxcb-damage0-dev poppler-utils
          clang libclang-rt-14-dev "$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
    echo "These packages are missing and this user cannot install them: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
