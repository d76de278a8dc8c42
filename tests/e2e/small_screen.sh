#!/usr/bin/env bash
# EK on a screen of 800 x 600, as a new user on a small laptop meets it.
#  1. EK starts on the example beside its viewer: both windows, frames
#     included, lie within the screen (the viewer's 900 x 700 is cut to it).
#  2. "IMPOSTA CALCOLO", the tallest form of a new document, lies within the
#     screen; keys reach its OK, which closes it. The materials' page, wider
#     than the screen, lies within it too.
#  3. File > Nuovo and File > Apri in turn, four times: after each, the menus
#     answer their Alt shortcuts at the first press (the main window has the
#     keyboard), Inserisci, Analisi and File alike.
# Each step keeps a screenshot small-<n>-<what>.png of the whole screen.
# usage: small_screen.sh <program tree> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_small_screen
tree=$1
artifacts=$2
suppressions=$3
source "$(dirname "$0")/display.sh"
e2e_screen=800x600
e2e_begin "$artifacts" small-1-start.png
rm -f "$artifacts"/small-*.png
e2e_logs=("$e2e_work/ek.log" "$e2e_work/viewer.log")

e2e_copy_tree "$tree"
e2e_start_display
shot="$e2e_work/shot.png"
example=Rettangolo-300x500.EK

# The window's frame (the window manager's, around the window) as
# "x y width height".
frame_of() {
  local parent WINDOW X Y WIDTH HEIGHT SCREEN
  parent=$(xwininfo -children -id "$1" 2>/dev/null | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  local root
  root=$(xwininfo -root 2>/dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$parent" ] && [ "$parent" != "$root" ] || parent=$1
  eval "$(xdotool getwindowgeometry --shell "$parent" 2>/dev/null)"
  echo "$X $Y $WIDTH $HEIGHT"
}
# Fails unless the window $1 (named $2), its frame included, lies within the screen.
within_screen() {
  local x y w h
  read -r x y w h < <(frame_of "$1")
  [ -n "${h:-}" ] || e2e_fail "no frame of $2"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 800 ] && [ $((y + h)) -le 600 ] ||
    e2e_fail "$2 runs past the screen of 800 x 600: its frame is ${w} x ${h} at ($x, $y)"
}
keep_screen() { import -window root "$artifacts/$1" 2>/dev/null || e2e_fail "no picture $1"; }

# ---- 1. EK and its viewer ---------------------------------------------------------------
e2e_start_example "$suppressions" "$example"
e2e_find_windows "EK - $example"
e2e_poll 10 e2e_framed "$wid" || e2e_fail "the window was not framed"
e2e_poll 10 e2e_framed "$vid" || e2e_fail "the viewer's window was not framed"
# The viewer fits itself once the window manager has framed it.
viewer_within() {
  local x y w h
  read -r x y w h < <(frame_of "$vid")
  [ -n "${h:-}" ] && [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 800 ] && [ $((y + h)) -le 600 ]
}
e2e_poll 10 viewer_within || within_screen "$vid" "the viewer"
within_screen "$wid" "EK's window"
shows_section() { grep -q '^shown [0-9]*: SEZIONE' "$e2e_work/viewer.log" 2>/dev/null; }
e2e_poll 60 shows_section || e2e_fail "the viewer shows no section: $(tail -n1 "$e2e_work/viewer.log" 2>/dev/null)"
drawn() { import -window "$vid" "$shot" 2>/dev/null && [ "$(spread)" -gt 60 ]; }
e2e_poll 10 drawn || e2e_fail "the viewer shows nothing"
focus_main
keep_screen small-1-start.png
echo "$e2e_name: step 1 done (EK at $(frame_of "$wid"), the viewer at $(frame_of "$vid"))"

# ---- 2. the tallest form and the widest page ------------------------------------------
menu i 2
dialog 'IMPOSTA CALCOLO'
within_screen "$did" "\"IMPOSTA CALCOLO\""
keep_screen small-2-calculation.png
# Tab past the groups (one stop each) to OK, as in the typical job.
xdotool key Tab Tab Tab Tab Return
closed 'IMPOSTA CALCOLO' "OK"

menu i 5
dialog 'GRANDEZZE MATERIALE SEZIONE IN CALCESTRUZZO'
within_screen "$did" "the concrete's page"
keep_screen small-2-concrete.png
# "Nome" (its edit at the top, on the left of the page) shows the name and
# takes no typing: the page's face stays as it was once the click gave the
# field the keyboard.
xdotool mousemove --window "$did" 300 16 click 1
import -window "$did" "$e2e_work/face.png" 2>/dev/null || true
settled_face() {
  import -window "$did" "$shot" 2>/dev/null || return 1
  if compare -metric AE "$shot" "$e2e_work/face.png" null: 2>/dev/null; then return 0; fi
  cp "$shot" "$e2e_work/face.png"
  return 1
}
e2e_poll 10 settled_face || e2e_fail "the concrete's page does not settle after the click on \"Nome\""
type_text XYZ
import -window "$did" "$shot" 2>/dev/null || e2e_fail "no picture of the concrete's page"
changed=$(compare -metric AE -fuzz 10% "$shot" "$e2e_work/face.png" null: 2>&1 || true)
awk -v n="$changed" 'BEGIN { exit !(n + 0 < 20) }' || e2e_fail "typing into \"Nome\" changed $changed pixels of the page"
# Annulla, the last of its four buttons (Esc and the close box do nothing).
eval "$(xdotool getwindowgeometry --shell "$did")"
xdotool mousemove --window "$did" $((WIDTH * 7 / 8)) $((HEIGHT - 32)) click 1
closed 'GRANDEZZE MATERIALE SEZIONE IN CALCESTRUZZO' "Annulla"
echo "$e2e_name: step 2 done"

# ---- 3. the Alt shortcuts after File > Nuovo and File > Apri --------------------------

# One press of Alt+<letter> with the main window holding the keyboard opens
# its menu (a new popup), and Esc closes it again.
answers_alt() {
  local before
  focus_main
  before=$(visible)
  xdotool key --clearmodifiers "alt+$1"
  popped() { [ -n "$(comm -13 <(echo "$before") <(visible))" ]; }
  e2e_poll 5 popped || e2e_fail "Alt+$1 did not answer after $2 (the keyboard is with $(xdotool getwindowfocus 2>/dev/null))"
  xdotool key Escape
  closed_again() { [ -z "$(comm -13 <(echo "$before") <(visible))" ]; }
  e2e_poll 5 closed_again || xdotool key Escape
  e2e_poll 5 closed_again || e2e_fail "the menu of Alt+$1 stays open after Esc"
}
# File > Nuovo: the document that "IMPOSTA CALCOLO" changed asks to be
# saved, answered "No" (Tab, space).
new_document() {
  menu f 0
  new_or_asked() { titled 'EK - Senza nome' || e2e_save_asked; }
  e2e_poll 10 new_or_asked || e2e_fail "File > Nuovo gave the window \"$(title)\" (round $1)"
  if ! titled 'EK - Senza nome'; then
    local box
    box=$(xdotool search --onlyvisible --name '^EK$' | head -n1) || true
    e2e_focus "$box"
    xdotool key --clearmodifiers Tab space
    e2e_poll 10 titled 'EK - Senza nome' || e2e_fail "File > Nuovo gave the window \"$(title)\" (round $1)"
  fi
}
for round in 1 2 3 4; do
  new_document "$round"
  for letter in i a f; do answers_alt "$letter" "File > Nuovo (round $round)"; done
  menu f 1
  dialog 'Apri'
  xdotool key ctrl+a
  type_text "$example"
  xdotool key Return
  e2e_poll 20 titled "EK - $example" || e2e_fail "the window is \"$(title)\" after File > Apri (round $round)"
  for letter in i a f; do answers_alt "$letter" "File > Apri (round $round)"; done
done
keep_screen small-3-after-apri.png
echo "$e2e_name: step 3 done (four rounds of Nuovo and Apri, Alt+I, Alt+A and Alt+F after each)"

# ---- the end ----------------------------------------------------------------------------
e2e_quit
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc"
e2e_end_viewer "$viewer"
e2e_none_left
e2e_no_reports
echo "$e2e_name: passed (screenshots $artifacts/small-*.png)"
