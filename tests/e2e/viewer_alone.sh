#!/usr/bin/env bash
# The viewer Drafmont end to end, without EK: started from a copy of the
# program tree on a display of its own (Xvfb), with a fresh home, temporary
# and runtime folder. A drawing of the section is written with EK's drawing
# writer, the viewer is greeted and told the data changed (code 4); its tab
# must show the drawing, which is photographed and checked; then the same
# with a bar at y = 1e-120, which must be drawn too. After the goodbye the viewer stays open; it is then ended, and must leave neither a
# process nor its socket behind.
# usage: viewer_alone.sh <program tree> <ek_viewer_tool> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_viewer_alone
tree=$1
tool=$2
artifacts=$3
suppressions=$4
source "$(dirname "$0")/display.sh"
e2e_begin "$artifacts" viewer-alone.png
e2e_logs=("$e2e_work/viewer.log")
log="$e2e_work/viewer.log"
shot="$e2e_work/shot.png"

# The tree with no drawings and no run yet, and fresh folders.
e2e_copy_tree "$tree"
rm -f "$e2e_work/EK/CadFiles/"* "$e2e_work/EK/Drafmont/VexApp"
export HOME="$e2e_work/home" TMPDIR="$e2e_work/tmp" XDG_RUNTIME_DIR="$e2e_work/run"
unset XDG_CONFIG_HOME
e2e_start_display
e2e_sanitizer "$suppressions"

# EK's link finds no viewer and starts the tree's own, greets it, posts 4.
out=$(DRAFMONT_LOG="$log" "$tool" link "$e2e_work/EK") || e2e_fail "the link did not start the viewer: $out"
viewer=${out#pid }
[ "$viewer" -gt 0 ] 2>/dev/null || e2e_fail "the link found a viewer it did not start: $out"
e2e_pids+=($viewer)
wid=$(e2e_window 60 --onlyvisible --name '^Drafmont$') || true
[ -n "$wid" ] || e2e_fail "no window \"Drafmont\" within 60 s"
[ -S "$e2e_socket" ] || e2e_fail "no socket at $e2e_socket"
e2e_poll 5 e2e_logged "$log" hello || e2e_fail "the viewer logged no hello"

# EK's side: the section view, then hello and data changed.
drawing=$("$tool" draw "$e2e_work/EK") || e2e_fail "the section view was not written"
[ "$drawing" = "EK_001_SEZIONE.TXT" ] || e2e_fail "drawing $drawing"
"$tool" send 2 4 || e2e_fail "the viewer did not take hello and code 4"
e2e_poll 5 e2e_logged "$log" "shown 1: SEZIONE" || e2e_fail "no tab \"SEZIONE\" within 5 s of code 4"

# The tab shows the section: its four bars (colour 11, orange) and, in the
# middle of the window, over 1 % of pixels that are not white.
bars() { e2e_bar_pixels "$shot"; }
drawn() { e2e_drawn_pixels "$shot"; }
painted() { import -window "$wid" "$shot" 2>/dev/null && [ "$(bars)" -gt 20 ] && [ "$(drawn)" -gt 100 ]; }
e2e_poll 5 painted || {
  cp "$shot" "$artifacts/viewer-alone.png" 2>/dev/null || true
  e2e_fail "the drawing is not shown (bars $(bars) per 100000, drawn $(drawn) per 10000)"
}
cp "$shot" "$artifacts/viewer-alone.png"

# The same section with bar 1 at y = 1e-120, far below what a number field
# of a drawing writes: the viewer's reader takes the drawing and the tab
# shows the section as before, not a refusal.
drawing=$("$tool" draw "$e2e_work/EK" tiny) || e2e_fail "the section view with a tiny y was not written"
shown_before=$(grep -c '^shown ' "$log")
"$tool" send 4 || e2e_fail "the viewer did not take code 4"
shown_again() { [ "$(grep -c '^shown ' "$log")" -gt "$shown_before" ]; }
e2e_poll 5 shown_again || e2e_fail "the drawing with a tiny y was not shown within 5 s: $(tail -n1 "$log")"
[ "$(grep '^shown ' "$log" | tail -n1)" = "shown 1: SEZIONE" ] || e2e_fail "no tab \"SEZIONE\" for the drawing with a tiny y"
e2e_poll 5 painted || {
  cp "$shot" "$artifacts/viewer-tiny.png" 2>/dev/null || true
  e2e_fail "the drawing with a tiny y is not shown (bars $(bars) per 100000, drawn $(drawn) per 10000)"
}
cp "$shot" "$artifacts/viewer-tiny.png"

# Goodbye: the status says so, the window stays.
"$tool" send 3 || e2e_fail "the viewer did not take the goodbye"
e2e_poll 5 e2e_logged "$log" goodbye || e2e_fail "the viewer logged no goodbye"
xdotool search --onlyvisible --name '^Drafmont$' | grep -qx "$wid" || e2e_fail "the window went after the goodbye"
e2e_running "$viewer" || e2e_fail "the viewer ended after the goodbye"

# Ended, it leaves nothing behind. It is not this script's child: its
# parent, the link, is gone.
e2e_end_viewer "$viewer"
e2e_no_reports
e2e_none_left
echo "$e2e_name: passed (screenshot $artifacts/viewer-alone.png: bars $(bars) per 100000, drawn $(drawn) per 10000)"
