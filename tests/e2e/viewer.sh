#!/usr/bin/env bash
# EK and its viewer Drafmont end to end: EK from a copy of the program tree,
# on a display of its own, opens the example document set for the static
# properties of the homogenised section; it finds no viewer and starts the
# tree's own, whose window "Drafmont" appears. From "&Analisi" the first
# item, "Calcolo gr. statico", is run with Return; its report opens in the
# window "Visualizzazione risultati", which Return closes. The viewer, told
# of the new drawings, shows the one that the third line of the request file
# VexShow names: its tab, the section 300 x 500 with its four bars, is
# photographed and checked. The viewer is then killed: the next "Calcolo gr.
# statico" starts it again, and the new viewer shows that calculation's
# section. File > Nuovo has it show the new document's section, empty.
# Alt+F, E ends EK with 0 (a question whether to save answered "No"); the
# viewer's status then shows the goodbye. EK started again on the example
# has the viewer left running show its section, and ends; EK started on a
# file that is no document goes on with "Senza nome", whose empty section
# the viewer then shows in place of the earlier run's. The test ends the
# viewer.
# usage: viewer.sh <program tree> <ek_make_examples> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_viewer
tree=$1
examples=$2
artifacts=$3
suppressions=$4
caption='EK - Rettangolo-300x500.EK'
results='Visualizzazione risultati'
source "$(dirname "$0")/display.sh"
e2e_begin "$artifacts" viewer-section.png
rm -f "$artifacts/viewer-results.png" "$artifacts/viewer-goodbye.png" "$artifacts/viewer-started-again.png" \
  "$artifacts/viewer-new-document.png" "$artifacts/viewer-earlier-run.png" "$artifacts/viewer-not-a-document.png"
e2e_logs=("$e2e_work/ek.log" "$e2e_work/viewer.log")
log="$e2e_work/viewer.log"
shot="$e2e_work/shot.png"

# The copied tree's example, set for the static properties.
e2e_copy_tree "$tree"
"$examples" --static-properties "$e2e_work/EK/System/Esempi" || e2e_fail "the example could not be written"
e2e_start_display

e2e_start_example "$suppressions"
e2e_find_windows "$caption"
e2e_poll 10 e2e_framed "$wid" || e2e_fail "the window was not framed"
e2e_poll 10 e2e_framed "$vid" || e2e_fail "the viewer's window was not framed"
e2e_poll 5 e2e_logged "$log" hello || e2e_fail "the viewer logged no hello"

# The windows of the program that are visible, one id a line.
visible() { xdotool search --onlyvisible --class '^EK$' 2>/dev/null | sort; }
focus_main() { e2e_focus "$wid"; }
# The dark pixels (below a quarter of white) in a rectangle of $shot, in thousandths.
ink() { convert "$shot" -crop "$1" -colorspace gray -threshold 25% -negate -format '%[fx:int(1000*mean)]' info:; }

# "&Analisi" opens with its first enabled item highlighted: under this
# method item 1, the static properties; its results window sets rid.
calculate() {
  local before
  before=$(visible)
  focus_main
  xdotool key --clearmodifiers alt+a
  newly() { [ -n "$(comm -13 <(echo "$before") <(visible) | head -n1)" ]; }
  e2e_poll 5 newly || e2e_fail "Alt+A opened no menu"
  xdotool key --clearmodifiers Return
  rid=$(e2e_window 20 --onlyvisible --name "^$results\$") || true
  [ -n "$rid" ] || e2e_fail "no window \"$results\" within 20 s after \"Calcolo gr. statico\""
  e2e_poll 10 e2e_framed "$rid" || e2e_fail "the results window was not framed"
}
# Return closes the results window.
close_results() {
  e2e_focus "$rid"
  xdotool key --clearmodifiers Return
  e2e_poll 10 eval '! xdotool search --onlyvisible --name "^$results\$" >/dev/null 2>&1' ||
    e2e_fail "Return left the results window open"
}
calculate
shown_at=$SECONDS
eval "$(xdotool getwindowgeometry --shell "$rid")"
text_area="$((WIDTH - 40))x$((HEIGHT - 80))+$((X + 20))+$((Y + 30))"
painted_report() { import -window root "$shot" 2>/dev/null && [ "$(ink "$text_area")" -gt 10 ]; }
e2e_poll 10 painted_report || {
  cp "$shot" "$artifacts/viewer-results.png" 2>/dev/null || true
  e2e_fail "the results window shows no report in $text_area (ink $(ink "$text_area"))"
}
convert "$shot" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$artifacts/viewer-results.png"
close_results
# EK's window is painted again where the results window stood: not the
# black of an unrefreshed window.
main_shot="$e2e_work/main.png"
repainted() {
  import -window "$wid" "$main_shot" 2>/dev/null &&
    [ "$(convert "$main_shot" -colorspace gray -format '%[fx:int(1000*mean)]' info:)" -gt 500 ]
}
e2e_poll 10 repainted || {
  cp "$main_shot" "$artifacts/viewer-main.png" 2>/dev/null || true
  e2e_fail "EK's window stays dark after the results window closed (viewer-main.png)"
}

# The drawing the request names on its third line, shown in a tab of its
# caption (the name less "EK_nnn_" and ".TXT") within 5 s of the report.
request="$e2e_work/EK/CadFiles/VexShow"
e2e_poll 5 test -s "$request" || e2e_fail "no request file $request"
drawing=$(sed -n '3{s/\r$//;s/^ 1=//;p}' "$request")
[[ "$drawing" =~ ^EK_[0-9]{3}_(.+)\.TXT$ ]] || e2e_fail "the third line of VexShow names \"$drawing\""
title=${BASH_REMATCH[1]}
[ "$title" = SEZIONE ] || e2e_fail "the first drawing is $drawing, not the section"
wait_left=$((5 - (SECONDS - shown_at)))
e2e_poll $((wait_left > 1 ? wait_left : 1)) e2e_logged "$log" "shown 1: $title" ||
  e2e_fail "the viewer shows no tab \"$title\" within 5 s: $(tr '\n' ';' <"$log")"

# The tab shows the section: its four bars (colour 11, orange), the
# rectangle's outline and, in the middle of the window, over 1 % of pixels
# that are not white.
bars() { e2e_bar_pixels "$shot"; }
drawn() { e2e_drawn_pixels "$shot"; }
# EK's window may stand over the viewer's: the viewer is raised first.
xdotool windowraise "$vid" 2>/dev/null || true
painted() { import -window "$vid" "$shot" 2>/dev/null && [ "$(bars)" -gt 20 ] && [ "$(drawn)" -gt 100 ]; }
e2e_poll 5 painted || {
  cp "$shot" "$artifacts/viewer-section.png" 2>/dev/null || true
  import -window root "$artifacts/viewer-screen.png" 2>/dev/null || true
  e2e_fail "the drawing is not shown (bars $(bars) per 100000, drawn $(drawn) per 10000)"
}
cp "$shot" "$artifacts/viewer-section.png"
# The outline (colour 8, grey) of the rectangle 300 x 500, away from the
# tab's title and the status bar: its box is 3 wide for 5 tall (within 0.04).
read -r outline_w outline_h < <(convert "$shot" -alpha off -gravity center -crop 100%x80%+0+0 +repage -fuzz 8% \
  -fill white +opaque 'rgb(150,150,150)' -trim -format '%w %h' info: 2>/dev/null) || true
ratio=$((1000 * ${outline_w:-0} / ${outline_h:-1}))
[ "${outline_h:-0}" -gt 100 ] && [ "$ratio" -ge 560 ] && [ "$ratio" -le 640 ] ||
  e2e_fail "the section's outline is ${outline_w:-?} x ${outline_h:-?} pixels, not 3 by 5"

! e2e_logged "$log" goodbye || e2e_fail "the viewer was told goodbye while EK runs"

# The times the viewers logged the tabs $1.
shown_count() { grep -cx -- "shown $1" "$log" || true; }
# Waits for the viewer to show the tabs $1 once more than $2 times.
shown_again() {
  again() { [ "$(shown_count "$1")" -gt "$2" ]; }
  e2e_poll 20 again "$1" "$2" || e2e_fail "the viewer did not show \"$1\" again: $(tr '\n' ';' <"$log")"
}

# The viewer killed: the next calculation starts it again, and the new
# viewer shows that calculation's section with its bars.
# (A zombie until EK reaps it: its window's going tells its end.)
kill -KILL "$viewer"
e2e_poll 10 eval '! xdotool search --onlyvisible --name "^Drafmont\$" >/dev/null 2>&1' ||
  e2e_fail "the viewer's window outlived SIGKILL"
first_viewer=$viewer
shown=$(shown_count "1: $title")
calculate
close_results
another_viewer() {
  vid=$(xdotool search --onlyvisible --name '^Drafmont$' 2>/dev/null | head -n1) || true
  [ -n "$vid" ] && viewer=$(xdotool getwindowpid "$vid" 2>/dev/null) && [ "$viewer" != "$first_viewer" ]
}
e2e_poll 30 another_viewer || e2e_fail "no viewer was started again for the second calculation"
e2e_pids+=($viewer)
e2e_poll 10 e2e_framed "$vid" || e2e_fail "the viewer started again was not framed"
shown_again "1: $title" "$shown"
xdotool windowraise "$vid" 2>/dev/null || true
e2e_poll 5 painted || {
  cp "$shot" "$artifacts/viewer-started-again.png" 2>/dev/null || true
  e2e_fail "the viewer started again shows no section (bars $(bars) per 100000, drawn $(drawn) per 10000)"
}
cp "$shot" "$artifacts/viewer-started-again.png"

# File > Nuovo: the viewer shows the new document's section, which has
# neither outline nor bars: its axes alone.
shown=$(shown_count "1: $title")
focus_main
xdotool key --clearmodifiers ctrl+n
e2e_poll 10 eval '[ "$(xdotool getwindowname "$wid" 2>/dev/null)" = "EK - Senza nome" ]' ||
  e2e_fail "Ctrl+N gave the window \"$(xdotool getwindowname "$wid" 2>/dev/null)\""
shown_again "1: $title" "$shown"
xdotool windowraise "$vid" 2>/dev/null || true
# The outline's grey (colour 8) in the drawing's part of $shot (away from
# the frame of the tabs), in hundred-thousandths.
outline() {
  convert "$shot" -alpha off -gravity center -crop 90%x80%+0+0 +repage -fuzz 8% -fill white +opaque 'rgb(150,150,150)' \
    -fill black -opaque 'rgb(150,150,150)' \
    -format '%[fx:int(100000*(1-mean))]' info:
}
axes_alone() {
  import -window "$vid" "$shot" 2>/dev/null && [ "$(bars)" -eq 0 ] && [ "$(outline)" -eq 0 ] && [ "$(drawn)" -gt 20 ]
}
e2e_poll 5 axes_alone || {
  cp "$shot" "$artifacts/viewer-new-document.png" 2>/dev/null || true
  e2e_fail "the viewer shows more or less than the axes after File > Nuovo (bars $(bars), outline $(outline) per 100000, drawn $(drawn) per 10000)"
}
cp "$shot" "$artifacts/viewer-new-document.png"

# Alt+F, E; should the document ask to be saved, "No".
e2e_quit
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc"

# The goodbye: the viewer's status says so, its window stays.
e2e_poll 5 e2e_logged "$log" goodbye || e2e_fail "the viewer logged no goodbye"
xdotool search --onlyvisible --name '^Drafmont$' | grep -qx "$vid" || e2e_fail "the viewer's window went after the goodbye"
import -window "$vid" "$artifacts/viewer-goodbye.png" 2>/dev/null || true

# A viewer left by an earlier run: EK started again on the example finds it
# running and has it show the section with its bars, and ends; EK started
# on a file that is no document says so ("File incompatibile.") and goes on
# with "Senza nome", and the viewer it finds shows that document's section,
# its axes alone, not the section of the run before.
goodbyes() { grep -cx goodbye "$log" || true; }
said_goodbye() { [ "$(goodbyes)" -gt "$1" ]; }
# EK started again on the file $2 of the examples folder, its output into $1.
start_again() {
  e2e_logs+=("$e2e_work/$1")
  shown=$(shown_count "1: $title")
  e2e_start_ek "$suppressions" "$e2e_work/$1" "$2"
}
# EK's window of the caption $1 (wid), framed.
window_of() {
  wid=$(e2e_window 60 --name "^${1//./\\.}\$") || true
  [ -n "$wid" ] || e2e_fail "no window \"$1\" within 60 s of the start"
  e2e_poll 10 e2e_framed "$wid" || e2e_fail "the window \"$1\" was not framed"
}
# The viewer shows the section's tab once more since the start, its picture
# passing the check $1; kept as the artifact $2.
shown_anew() {
  shown_again "1: $title" "$shown"
  xdotool windowraise "$vid" 2>/dev/null || true
  e2e_poll 5 "$1" || {
    cp "$shot" "$artifacts/$2" 2>/dev/null || true
    e2e_fail "the viewer's picture $2 fails $1 (bars $(bars), outline $(outline) per 100000, drawn $(drawn) per 10000)"
  }
  cp "$shot" "$artifacts/$2"
}
start_again ek-again.log Rettangolo-300x500.EK
window_of "$caption"
shown_anew painted viewer-earlier-run.png
before=$(goodbyes)
e2e_quit
[ "$e2e_rc" -eq 0 ] || e2e_fail "the second EK ended with $e2e_rc"
e2e_poll 5 said_goodbye "$before" || e2e_fail "the viewer logged no goodbye of the second EK"

printf 'Una lettera a un amico, non un documento.\r\n' >"$e2e_work/EK/System/Esempi/Lettera.EK"
start_again ek-letter.log Lettera.EK
box=$(e2e_window 60 --onlyvisible --name '^Errore$') || true
[ -n "$box" ] || e2e_fail "no box \"Errore\" within 60 s of the start on a letter"
e2e_poll 10 e2e_framed "$box" || e2e_fail "the box was not framed"
e2e_focus "$box"
xdotool key --clearmodifiers Return
window_of 'EK - Senza nome'
shown_anew axes_alone viewer-not-a-document.png
e2e_quit
[ "$e2e_rc" -eq 0 ] || e2e_fail "the EK of the letter ended with $e2e_rc"

e2e_end_viewer "$viewer"
e2e_none_left
e2e_no_reports
echo "$e2e_name: passed (tab $title, outline $outline_w x $outline_h; started again after a kill; empty after File > Nuovo and after a start on a file that is no document; screenshots $artifacts/viewer-section.png, viewer-started-again.png, viewer-new-document.png, viewer-results.png, viewer-goodbye.png, viewer-earlier-run.png, viewer-not-a-document.png)"
