#!/usr/bin/env bash
# The dynamic menus and the report window end to end: EK on the example
# document opens "&Inserisci" from the keyboard, whose items come from the
# input tree, then "&Analisi", whose items take their states from the
# document: the first enabled one, "Visualizza dati", highlighted at the
# opening, writes the data report that the window "Visualizzazione dati"
# shows; Esc closes it and the command's temporary report file is gone.
# The window opens again at the place and size it had; its report gives
# the example's moduli in N/mm² and bar areas in cm², and the window, its
# corner dragged, holds the whole of it. "Visualizza risultati" with nothing
# computed shows the error box. Ctrl+P prints the
# data report into the PDF the file dialog names, since the display's
# system has no printer; its first page is rendered for the eye. Each
# window is photographed and checked for what it should show.
# usage: report_window.sh <program tree> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_report_window
tree=$1
artifacts=$2
suppressions=$3
caption='EK - Rettangolo-300x500.EK'
report='Visualizzazione dati'
source "$(dirname "$0")/display.sh"
e2e_begin "$artifacts" report-window.png
rm -f "$artifacts/inserisci-menu.png" "$artifacts/analisi-menu.png" "$artifacts/no-results-box.png" \
  "$artifacts/print-selection.png" "$artifacts/print-page-1.png" "$artifacts/example-data-report.png"
e2e_logs=("$e2e_work/ek.log" "$e2e_work/viewer.log")

e2e_copy_tree "$tree"
e2e_start_display

e2e_start_example "$suppressions"
e2e_find_windows "$caption"
e2e_poll 10 e2e_framed "$wid" || e2e_fail "the window was not framed"
e2e_poll 10 e2e_framed "$vid" || e2e_fail "the viewer's window was not framed"
# The scratch file of the open document is the only file of the temporary folder.
scratch=$(find "$e2e_work/tmp" -mindepth 1 | wc -l)

shot="$e2e_work/shot.png"
# The windows of the program that are visible, one id a line.
visible() { xdotool search --onlyvisible --class '^EK$' 2>/dev/null | sort; }
# The spread of grey in a rectangle of the screen ($1 geometry WxH+X+Y), in
# thousandths: a blank area has next to none, lines of text a good deal.
spread() { convert "$shot" -crop "$1" -colorspace gray -format '%[fx:int(1000*standard_deviation)]' info:; }
# The dark pixels (below a quarter of white) in a rectangle, in thousandths of its area.
ink() { convert "$shot" -crop "$1" -colorspace gray -threshold 25% -negate -format '%[fx:int(1000*mean)]' info:; }

# Photographs the screen until the check ($1, a function that reads $shot)
# holds, for up to 10 s, and keeps the picture as $2; otherwise keeps the
# last one and fails with the message that $3 names (a function).
keep_when() {
  local check=$1
  snap() { import -window root "$shot" 2>/dev/null && "$check"; }
  e2e_poll 20 snap || {
    cp "$shot" "$artifacts/$2" 2>/dev/null || true
    e2e_fail "$("$3")"
  }
  cp "$shot" "$artifacts/$2"
}

focus_main() { e2e_focus "$wid"; }

# Opens a top menu with Alt+<letter>; the popup is a window of the program
# that was not visible before. Photographs it into $2 and sets menu_geometry.
open_menu() {
  local before popup letter=$1 round
  before=$(visible)
  # The menu is painted once it shows a column of prompts.
  painted_menu() { [ "$(spread "$menu_geometry")" -gt 100 ]; }
  blank_menu() { echo "the menu of Alt+$letter at $menu_geometry stays blank ($(spread "$menu_geometry"))"; }
  newly() { popup=$(comm -13 <(echo "$before") <(visible) | head -n1); [ -n "$popup" ]; }
  # A menu left blank by a loaded display is closed and opened once more.
  for round in 1 2; do
    focus_main
    xdotool key --clearmodifiers "alt+$1"
    popup=""
    e2e_poll 5 newly || e2e_fail "Alt+$1 opened no menu"
    eval "$(xdotool getwindowgeometry --shell "$popup")"
    menu_geometry="${WIDTH}x${HEIGHT}+${X}+${Y}"
    snap_menu() { import -window root "$shot" 2>/dev/null && painted_menu; }
    if [ "$round" -eq 2 ]; then
      keep_when painted_menu "$2" blank_menu
    elif e2e_poll 10 snap_menu; then
      cp "$shot" "$artifacts/$2"
      break
    else
      xdotool key --clearmodifiers Escape Escape
      e2e_poll 5 eval '! newly' || e2e_fail "Esc left the blank menu of Alt+$1 open"
    fi
  done
  convert "$shot" -crop "$menu_geometry" +repage "$artifacts/$2"
}

# "&Inserisci": the input tree's top level, taller than the one placeholder
# item the menu holds before it opens.
open_menu i inserisci-menu.png
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "${menu_geometry%%x*}" -gt 100 ] || e2e_fail "the Inserisci menu is $menu_geometry"
menu_height=${menu_geometry#*x}
menu_height=${menu_height%%+*}
[ "$menu_height" -gt 200 ] || e2e_fail "the Inserisci menu is $menu_height pixels tall: not the input tree"
xdotool key --clearmodifiers Escape Escape
e2e_poll 5 eval '[ "$(visible | wc -l)" -eq 1 ]' || e2e_fail "Esc left the Inserisci menu open"

# "&Analisi": the calculations the example's method does not offer are
# disabled; Return takes the first enabled item, "Visualizza dati", whose
# report window ($1: the first or the second time) sets rid and the
# window's geometry.
show_report() {
  open_menu a analisi-menu.png
  xdotool key --clearmodifiers Return
  rid=$(timeout 20 xdotool search --sync --onlyvisible --name "^$report\$" | head -n1) || true
  [ -n "$rid" ] || e2e_fail "no window \"$report\" within 20 s after \"Visualizza dati\" ($1)"
  e2e_poll 10 e2e_framed "$rid" || e2e_fail "the report window was not framed ($1)"
  eval "$(xdotool getwindowgeometry --shell "$rid")"
}
close_report() {
  e2e_focus "$rid"
  xdotool key --clearmodifiers Escape
  e2e_poll 10 eval '! xdotool search --onlyvisible --name "^$report\$" >/dev/null 2>&1' ||
    e2e_fail "Esc left the report window open ($1)"
}

show_report first
first="$WIDTH x $HEIGHT at $X, $Y"
# The window is painted with the report: lines of text in the text
# control, the OK button in the row below it.
text_area="$((WIDTH - 40))x$((HEIGHT - 80))+$((X + 20))+$((Y + 30))"
painted_report() { [ "$(ink "$text_area")" -gt 10 ] && [ "$(spread "${WIDTH}x40+${X}+$((Y + HEIGHT - 40))")" -gt 20 ]; }
no_report() { echo "the report window shows no report in $text_area (ink $(ink "$text_area"))"; }
keep_when painted_report report-window.png no_report
# The command's report file goes once its window is closed.
close_report first
left() { [ "$(find "$e2e_work/tmp" -mindepth 1 | wc -l)" -eq "$scratch" ]; }
e2e_poll 5 left || e2e_fail "the command's files stay in the temporary folder: $(ls -A "$e2e_work/tmp")"

# Once more: the window comes back at its last place and size.
show_report second
[ "$WIDTH x $HEIGHT at $X, $Y" = "$first" ] || e2e_fail "the report window came back at $WIDTH x $HEIGHT at $X, $Y, not $first"
# The report in the units the example is saved in, as its file reads: the
# concrete's E of 31000 N/mm², each bar of 20 mm pi 2²/4 = 3.1416 cm², the
# four 12.57 cm²; no field overflows.
data="$e2e_work/data.txt"
report_file=$(ls -t "$e2e_work/tmp"/*.TMP 2>/dev/null | head -n1)
[ -n "$report_file" ] || e2e_fail "no report file for the open report window"
iconv -f CP1252 -t UTF-8 "$report_file" | tr -d '\r' >"$data"
for line in 'E   =        31000 N/mm², modulo elastico' '     x (m)       y (m)     A (cm²)' \
  'Aac  =     12.57 cm², area armature sezione in calcestruzzo'; do
  grep -qF -- "$line" "$data" || e2e_fail "the data report lacks \"$line\""
done
bars=$(grep -cE '^ +[1-4] +-?0\.110 +-?0\.210 +3\.14$' "$data") || true
[ "$bars" -eq 4 ] || e2e_fail "the data report lists $bars bars of 3.14 cm²: $(grep -E '^ +[1-4] ' "$data")"
! grep -qE '\*\*\*|\?\?\?' "$data" || e2e_fail "the data report overflows a field: $(grep -E '\*\*\*|\?\?\?' "$data")"
# Moved by its caption to the screen's upper left and its corner dragged,
# as a person does, until the window holds the whole report: the README's
# picture of the example's data (docs/first-steps-example-data.png is a
# copy of it).
xdotool windowmove "$rid" 40 40 windowsize "$rid" 760 760
sized() {
  eval "$(xdotool getwindowgeometry --shell "$rid")"
  [ "$WIDTH" -eq 760 ] && [ "$HEIGHT" -eq 760 ] && [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((Y + HEIGHT)) -le 1024 ]
}
e2e_poll 10 sized || e2e_fail "the report window is $WIDTH x $HEIGHT at $X, $Y after it was moved to 40, 40 and sized 760 x 760"
picture="$e2e_work/example-data.png"
now="$e2e_work/now.png"
# Painted at its new size, the same in two pictures of the window running:
# lines of text in the text control, the OK button in the row below it.
steady_report() {
  import -window "$rid" "$now" 2>/dev/null || return 1
  [ "$(convert "$now" -crop "$((WIDTH - 40))x$((HEIGHT - 80))+20+30" -colorspace gray -threshold 25% -negate \
    -format '%[fx:int(1000*mean)]' info:)" -gt 10 ] || return 1
  [ "$(convert "$now" -crop "${WIDTH}x40+0+$((HEIGHT - 40))" -colorspace gray \
    -format '%[fx:int(1000*standard_deviation)]' info:)" -gt 20 ] || return 1
  [ -f "$picture" ] && compare -metric AE "$picture" "$now" null: 2>/dev/null && return 0
  mv "$now" "$picture"
  return 1
}
e2e_poll 20 steady_report || {
  cp "$now" "$artifacts/example-data-report.png" 2>/dev/null || true
  e2e_fail "the report window sized $WIDTH x $HEIGHT does not settle on its painted report"
}
cp "$picture" "$artifacts/example-data-report.png"
close_report second

# "Visualizza risultati" with nothing computed: the error box "Errore" over the
# program window, centred over it, its text the message, closed with Return.
open_menu a analisi-menu.png
xdotool key --clearmodifiers Down Return
bid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Errore$' | head -n1) || true
[ -n "$bid" ] || e2e_fail "no box \"Errore\" after \"Visualizza risultati\""
e2e_poll 10 e2e_framed "$bid" || e2e_fail "the box was not framed"
eval "$(xdotool getwindowgeometry --shell "$bid")"
box_area="${WIDTH}x$((HEIGHT * 2 / 3))+${X}+${Y}"
box_centre="$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
eval "$(xdotool getwindowgeometry --shell "$wid")"
main_centre="$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
# Within a frame's caption of the main window's centre (the two frames differ).
read -r bx by <<<"$box_centre"
read -r mx my <<<"$main_centre"
[ $((bx > mx ? bx - mx : mx - bx)) -le 24 ] && [ $((by > my ? by - my : my - by)) -le 24 ] ||
  e2e_fail "the box's centre $box_centre is not over the window's centre $main_centre"
eval "$(xdotool getwindowgeometry --shell "$bid")"
painted_box() { [ "$(ink "$box_area")" -gt 5 ]; }
blank_box() { echo "the box shows nothing in $box_area (ink $(ink "$box_area"))"; }
keep_when painted_box no-results-box.png blank_box
e2e_focus "$bid"
xdotool key --clearmodifiers Return
e2e_poll 10 eval '! xdotool search --onlyvisible --name "^Errore\$" >/dev/null 2>&1' || e2e_fail "Return left the box open"

# "Stam&pa..." (Ctrl+P) on a system without a printer: the print selection,
# "Dati" ticked with the space bar, Tab to OK and space; the file dialog names the PDF, whose
# pages hold the data report; no part file stays behind.
focus_main
xdotool key --clearmodifiers ctrl+p
sid=$(timeout 20 xdotool search --sync --onlyvisible --name '^SELEZIONE PER LA STAMPA$' | head -n1) || true
[ -n "$sid" ] || e2e_fail "Ctrl+P showed no print selection"
e2e_poll 10 e2e_framed "$sid" || e2e_fail "the print selection was not framed"
# The selection takes the keys once it is painted with the focus on "Dati":
# the space bar changes its face.
sel="$e2e_work/selection.png"
selection_painted() { import -window "$sid" "$sel" 2>/dev/null && [ "$(convert "$sel" -format '%[fx:int(1000*standard_deviation)]' info:)" -gt 60 ]; }
e2e_poll 10 selection_painted || e2e_fail "the print selection stays blank"
cp "$sel" "$e2e_work/unticked.png"
e2e_focus "$sid"
xdotool key --clearmodifiers space
ticked() { import -window "$sid" "$sel" 2>/dev/null && ! compare -metric AE "$sel" "$e2e_work/unticked.png" null: 2>/dev/null; }
e2e_poll 10 ticked || e2e_fail "the space bar did not tick \"Dati\""
cp "$sel" "$artifacts/print-selection.png"
xdotool key --clearmodifiers Tab space
fid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Stampa su file PDF$' | head -n1) || true
[ -n "$fid" ] || e2e_fail "no file dialog \"Stampa su file PDF\" after the print selection"
e2e_poll 10 e2e_framed "$fid" || e2e_fail "the file dialog was not framed"
pdf="$e2e_work/report.pdf"
e2e_focus "$fid"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 5 "$pdf"
xdotool key --clearmodifiers Return
e2e_poll 20 eval 'pdfinfo "$pdf" >/dev/null 2>&1 && left' || e2e_fail "no complete PDF $pdf, or parts left: $(ls -A "$e2e_work/tmp")"
pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
[ "$pages" -ge 1 ] || e2e_fail "the PDF has $pages pages"
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$pdf" "$e2e_work/page" || e2e_fail "pdftoppm could not render the first page"
page_ink=$(convert "$e2e_work/page.png" -colorspace gray -threshold 50% -negate -format '%[fx:int(1000*mean)]' info:)
cp "$e2e_work/page.png" "$artifacts/print-page-1.png"
[ "$page_ink" -gt 5 ] || e2e_fail "the first page of the PDF is blank (ink $page_ink)"

# Alt+F, E: the File menu, then "Esci"; the document is not saved.
e2e_quit "$artifacts/report-window-quit.png"
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc"
e2e_end_viewer "$viewer"
e2e_none_left
e2e_no_reports
left=$(find "$e2e_work/tmp" -mindepth 1 | wc -l)
[ "$left" -eq 0 ] || e2e_fail "$left files left in the temporary folder: $(ls -A "$e2e_work/tmp")"
ini="$e2e_work/home/.config/Lorvane Software/EK.ini"
grep -qx '\[ErrorWnd\]' "$ini" || e2e_fail "EK.ini keeps no place of the report window"
echo "$e2e_name: passed (report window $first; screenshots $artifacts/report-window.png, example-data-report.png, inserisci-menu.png, analisi-menu.png, no-results-box.png, print-selection.png, print-page-1.png of $pages)"
