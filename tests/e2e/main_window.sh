#!/usr/bin/env bash
# The program window end to end: EK from a copy of the program tree, on a
# display of its own, with a fresh home and temporary folder, opens the
# example document and starts the tree's viewer, whose window "Drafmont"
# comes up beside EK's; EK's window is brought back in front, photographed
# and checked, then closed with Alt+F, E. EK says goodbye to the viewer,
# which stays open until the test ends it; nothing is left behind.
# usage: main_window.sh <program tree> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_main_window
tree=$1
artifacts=$2
suppressions=$3
caption='EK - Rettangolo-300x500.EK'
source "$(dirname "$0")/display.sh"
e2e_begin "$artifacts" main-window.png
e2e_logs=("$e2e_work/ek.log" "$e2e_work/viewer.log")

e2e_copy_tree "$tree"
e2e_start_display

e2e_start_example "$suppressions"

e2e_find_windows "$caption"
[ "$(xdotool getwindowname "$wid")" = "$caption" ] || e2e_fail "caption $(xdotool getwindowname "$wid")"

# The viewer: a window of its own, of a process EK started, greeted by EK.
[ "$vid" != "$wid" ] || e2e_fail "the viewer's window is EK's"
[ "$viewer" != "$ek" ] || e2e_fail "the window \"Drafmont\" is EK's own"
[ "$(ps -o ppid= -p "$viewer" | tr -d ' ')" = "$ek" ] || e2e_fail "the viewer $viewer was not started by EK"
[ "$(readlink "/proc/$viewer/exe")" = "$e2e_work/EK/Drafmont/Drafmont" ] || e2e_fail "the viewer is not the tree's"
e2e_poll 5 e2e_logged "$e2e_work/viewer.log" hello || e2e_fail "the viewer logged no hello"

e2e_poll 10 e2e_framed "$wid" || e2e_fail "the window was not framed"
e2e_poll 10 e2e_framed "$vid" || e2e_fail "the viewer's window was not framed"
# EK brought its window back in front of the viewer's: its centre lies in
# the view, which is white once painted, and the top of the window shows
# its menus and toolbar.
eval "$(xdotool getwindowgeometry --shell "$wid")"
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
shot="$e2e_work/shot.png"
top() { convert "$shot" -crop "${WIDTH}x90+${X}+${Y}" -format '%[fx:int(1000*standard_deviation)]' info:; }
painted() {
  import -window root "$shot" 2>/dev/null && [ "$(e2e_pixel "$shot" "$cx" "$cy")" = "255,255,255" ] &&
    [ "$(top)" -gt 20 ]
}
e2e_poll 10 painted || {
  cp "$shot" "$artifacts/main-window.png" 2>/dev/null || true
  e2e_fail "the view's centre ($cx, $cy) is $(e2e_pixel "$shot" "$cx" "$cy"), not white, or the top is blank ($(top))"
}
cp "$shot" "$artifacts/main-window.png"

# Alt+F, E: the File menu, then "Esci".
e2e_focus "$wid"
xdotool key --clearmodifiers alt+f
# The menu is a second visible window of the program.
menu_open() { [ "$(xdotool search --onlyvisible --class '^EK$' 2>/dev/null | wc -l)" -gt 1 ]; }
e2e_poll 5 menu_open || e2e_fail "Alt+F opened no menu"
xdotool key --clearmodifiers e
e2e_wait_exit "$ek" "Alt+F, E"
cp "$e2e_work/ek.log" "$artifacts/main-window.log"
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc"

# EK said goodbye; the viewer stays open until it is ended.
e2e_poll 5 e2e_logged "$e2e_work/viewer.log" goodbye || e2e_fail "the viewer logged no goodbye"
e2e_running "$viewer" || e2e_fail "the viewer ended with EK"
e2e_end_viewer "$viewer"
e2e_none_left
e2e_no_reports

ini="$e2e_work/home/.config/Lorvane Software/EK.ini"
[ -f "$ini" ] || e2e_fail "no EK.ini"
grep -qx '\[MainDOC\]' "$ini" || e2e_fail "EK.ini has no [MainDOC]"
entries=$(sed -n '/^\[MainDOC\]$/,/^\[/p' "$ini" | grep -c '^wp\.')
[ "$entries" -eq 10 ] || e2e_fail "[MainDOC] holds $entries wp. entries"
left=$(find "$e2e_work/tmp" -mindepth 1 | wc -l)
[ "$left" -eq 0 ] || e2e_fail "$left files left in the temporary folder: $(ls -A "$e2e_work/tmp")"
echo "$e2e_name: passed (window $WIDTH x $HEIGHT at $X, $Y, viewer $viewer beside it; screenshot $artifacts/main-window.png)"
