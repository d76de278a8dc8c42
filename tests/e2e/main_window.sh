#!/usr/bin/env bash
# The program window end to end: EK from a copy of the program tree, on a
# display of its own, with a fresh home and temporary folder, opens the
# example document; the window is photographed and checked, then closed
# with Alt+F, E.
# usage: main_window.sh <program tree> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_main_window
tree=$1
artifacts=$2
suppressions=$3
caption='EK - Rettangolo-300x500.EK'
source "$(dirname "$0")/display.sh"
e2e_work=$(mktemp -d "${TMPDIR:-/tmp}/ek-e2e-XXXXXX")
trap e2e_cleanup EXIT
mkdir -p "$artifacts"
rm -f "$artifacts/main-window.png"

e2e_copy_tree "$tree"
e2e_start_display

cd "$e2e_work/EK/System/Esempi"
env -u XDG_CONFIG_HOME HOME="$e2e_work/home" TMPDIR="$e2e_work/tmp" XDG_RUNTIME_DIR="$e2e_work/run" \
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0" \
  ../EK Rettangolo-300x500.EK >"$e2e_work/ek.log" 2>&1 &
ek=$!
e2e_pids+=($ek)

wid=$(timeout 20 xdotool search --sync --name "^${caption//./\\.}\$" | head -n1) || true
[ -n "$wid" ] || { cat "$e2e_work/ek.log" >&2; e2e_fail "no window \"$caption\" within 20 s"; }
[ "$(xdotool getwindowname "$wid")" = "$caption" ] || e2e_fail "caption $(xdotool getwindowname "$wid")"

e2e_poll 10 e2e_framed "$wid" || e2e_fail "the window was not framed"
# The window's centre lies in the view, which is white once painted.
eval "$(xdotool getwindowgeometry --shell "$wid")"
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
shot="$e2e_work/shot.png"
painted() { import -window root "$shot" 2>/dev/null && [ "$(e2e_pixel "$shot" "$cx" "$cy")" = "255,255,255" ]; }
e2e_poll 10 painted || e2e_fail "the view's centre ($cx, $cy) is $(e2e_pixel "$shot" "$cx" "$cy"), not white"
cp "$shot" "$artifacts/main-window.png"
# Not an empty picture: the toolbar's buttons and the menus are drawn.
[ "$(convert "$shot" -crop "${WIDTH}x90+${X}+${Y}" -format '%[fx:int(1000*standard_deviation)]' info:)" -gt 20 ] ||
  e2e_fail "the top of the window is blank"

# Alt+F, E: the File menu, then "Esci".
xdotool mousemove --window "$wid" 200 300
xdotool windowfocus --sync "$wid" || true
xdotool key --clearmodifiers alt+f
# The menu is a second visible window of the program.
menu_open() { [ "$(xdotool search --onlyvisible --class '^EK$' 2>/dev/null | wc -l)" -gt 1 ]; }
e2e_poll 5 menu_open || e2e_fail "Alt+F opened no menu"
xdotool key --clearmodifiers e
e2e_wait_exit "$ek" "Alt+F, E"
cp "$e2e_work/ek.log" "$artifacts/main-window.log"
[ "$e2e_rc" -eq 0 ] || { cat "$e2e_work/ek.log" >&2; e2e_fail "EK ended with $e2e_rc"; }

ini="$e2e_work/home/.config/Lorvane Software/EK.ini"
[ -f "$ini" ] || e2e_fail "no EK.ini"
grep -qx '\[MainDOC\]' "$ini" || e2e_fail "EK.ini has no [MainDOC]"
entries=$(sed -n '/^\[MainDOC\]$/,/^\[/p' "$ini" | grep -c '^wp\.')
[ "$entries" -eq 10 ] || e2e_fail "[MainDOC] holds $entries wp. entries"
left=$(find "$e2e_work/tmp" -name '~$*.TMP' | wc -l)
[ "$left" -eq 0 ] || e2e_fail "$left temporary files left"
echo "$e2e_name: passed (window $WIDTH x $HEIGHT at $X, $Y; screenshot $artifacts/main-window.png)"
