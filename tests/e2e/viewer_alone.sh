#!/usr/bin/env bash
# The viewer Drafmont end to end, without EK: started from a copy of the
# program tree on a display of its own (Xvfb), with a fresh home, temporary
# and runtime folder. A drawing of the section is written with EK's drawing
# writer, the viewer is greeted and told the data changed (code 4); its tab
# must show the drawing, which is photographed and checked. After the
# goodbye the viewer stays open; it is then ended, and must leave neither a
# process nor its socket behind.
# usage: viewer_alone.sh <program tree> <ek_viewer_tool> <artifact folder> <leak suppressions>
set -euo pipefail
name=e2e_viewer_alone
tree=$1
tool=$2
artifacts=$3
suppressions=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/ek-e2e-XXXXXX")
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$name: $*" >&2
  [ -f "$work/viewer.log" ] && sed 's/^/  viewer: /' "$work/viewer.log" >&2
  cat "$work"/asan.* 2>/dev/null | sed 's/^/  sanitizer: /' >&2 || true
  exit 1
}
# Polls a command for up to $1 seconds, every tenth of a second.
poll() {
  local seconds=$1 i
  shift
  for ((i = 0; i < seconds * 10; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
logged() { grep -qx -- "$1" "$work/viewer.log" 2>/dev/null; }
running() { kill -0 "$1" 2>/dev/null; }
ended() { ! running "$1"; }

# The tree, its viewer pointer naming the copy, and fresh folders.
cp -a "$tree" "$work/EK"
printf '%s\r\nDrafmont\r\n' "$work/EK" >"$work/EK/Drafmont/VexData"
rm -f "$work/EK/CadFiles/"* "$work/EK/Drafmont/VexApp"
mkdir -p "$work/home" "$work/tmp" "$work/run" "$artifacts"
chmod 700 "$work/run"
export HOME="$work/home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run"
unset XDG_CONFIG_HOME
socket="$work/run/Drafmont/YYYToCADMessage"
shot="$work/shot.png"
rm -f "$artifacts/viewer-alone.png"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
poll 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

# EK's link finds no viewer and starts the tree's own, greets it, posts 4.
# The viewer's standard streams are /dev/null: the sanitizer writes to files.
out=$(DRAFMONT_LOG="$work/viewer.log" ASAN_OPTIONS="detect_leaks=1:log_path=$work/asan" \
  LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0" "$tool" link "$work/EK") ||
  fail "the link did not start the viewer: $out"
viewer=${out#pid }
[ "$viewer" -gt 0 ] 2>/dev/null || fail "the link found a viewer it did not start: $out"
pids+=($viewer)
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Drafmont$' | head -n1) || true
[ -n "$wid" ] || fail "no window \"Drafmont\" within 20 s"
[ -S "$socket" ] || fail "no socket at $socket"
poll 5 logged "hello" || fail "the viewer logged no hello"

# EK's side: the section view, then hello and data changed.
drawing=$("$tool" draw "$work/EK") || fail "the section view was not written"
[ "$drawing" = "EK_001_SEZIONE.TXT" ] || fail "drawing $drawing"
"$tool" send 2 4 || fail "the viewer did not take hello and code 4"
poll 5 logged "shown 1: SEZIONE" || fail "no tab \"SEZIONE\" within 5 s of code 4"

# The tab shows the section: its four bars (colour 11, orange) and, in the
# middle of the window, over 1 % of pixels that are not white.
bars() {
  convert "$shot" -alpha off -fuzz 12% -fill white +opaque 'rgb(255,155,0)' -fill black -opaque 'rgb(255,155,0)' \
    -format '%[fx:int(100000*(1-mean))]' info:
}
drawn() {
  convert "$shot" -alpha off -gravity center -crop 60x60%+0+0 +repage -colorspace gray -threshold 97% \
    -format '%[fx:int(10000*(1-mean))]' info:
}
painted() { import -window "$wid" "$shot" 2>/dev/null && [ "$(bars)" -gt 20 ] && [ "$(drawn)" -gt 100 ]; }
poll 5 painted || { cp "$shot" "$artifacts/viewer-alone.png" 2>/dev/null || true; fail "the drawing is not shown (bars $(bars) per 100000, drawn $(drawn) per 10000)"; }
cp "$shot" "$artifacts/viewer-alone.png"

# Goodbye: the status says so, the window stays.
"$tool" send 3 || fail "the viewer did not take the goodbye"
poll 5 logged "goodbye" || fail "the viewer logged no goodbye"
xdotool search --onlyvisible --name '^Drafmont$' | grep -qx "$wid" || fail "the window went after the goodbye"
running "$viewer" || fail "the viewer ended after the goodbye"

# Ended, it leaves nothing behind. It is not this script's child: its
# parent, the link, is gone.
kill -TERM "$viewer"
poll 10 ended "$viewer" || fail "the viewer still runs 10 s after SIGTERM"
[ ! -e "$socket" ] || fail "the socket was left behind"
! ls "$work"/asan.* >/dev/null 2>&1 || fail "the sanitizer reported"
left=$(pgrep -f "$work/EK" || true)
[ -z "$left" ] || fail "processes left: $left"
echo "$name: passed (screenshot $artifacts/viewer-alone.png: bars $(bars) per 100000, drawn $(drawn) per 10000)"
