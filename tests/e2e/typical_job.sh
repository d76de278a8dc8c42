#!/usr/bin/env bash
# The typical job through the window, as a new user does it: EK from a copy
# of the program tree, with a fresh home and temporary folder, on a display
# of its own, beside its viewer.
#  1. File > Nuovo; "&Inserisci": the section's components (concrete and its
#     bars), the rectangle 300 x 500 mm, four bars of 20 mm at (±110, ±210) mm
#     as a rectangular field, the calculation at the ultimate limit state
#     with the N-My domain, the materials from the classes C25/30 and B450C;
#     saved as a new document, closed (File > Nuovo) and opened again: the
#     data report shows what was entered.
#  2. "&Analisi": the bending check computes the N-My domain; the viewer
#     gains its tab; the results report gives N from -2608.2 to +491.7 kN and
#     My = ±106.56 kNm at N = 0.
#  3. The results printed into a PDF (no printer on the display's system).
#     The print preview of the results shows a printed page.
#  4. The allowable-stress method: the calculation switched, the materials'
#     pages of the method, one load condition; the data check passes, the
#     stresses of the report match the hand values, the viewer shows them.
# Menus are opened by their accelerators and walked with the arrow keys,
# form fields are reached with Tab and typed, grid cells typed and taken with
# Enter, buttons pressed by their mnemonics; the lists of classes are
# clicked. Each step keeps a screenshot job-<n>-<what>.png. Nothing is left
# behind: no process, no temporary file, no socket.
# usage: typical_job.sh <program tree> <ek_window_hold> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_typical_job
tree=$1
hold=$2
artifacts=$3
suppressions=$4
source "$(dirname "$0")/display.sh"
e2e_begin "$artifacts" job-1-section.png
rm -f "$artifacts"/job-*.png
e2e_logs=("$e2e_work/ek.log" "$e2e_work/viewer.log")

e2e_copy_tree "$tree"
e2e_start_display

# EK of the copied tree in its examples folder, with no document.
examples="$e2e_work/EK/System/Esempi"
e2e_start_ek "$suppressions" "$e2e_work/ek.log"
e2e_find_windows 'EK - Senza nome'
e2e_poll 10 e2e_framed "$wid" || e2e_fail "the window was not framed"
e2e_poll 10 e2e_framed "$vid" || e2e_fail "the viewer's window was not framed"

shot="$e2e_work/shot.png"

# Presses the key $2 of the wizard "$1" and waits for its next page, a
# window of its own: one of the caption other than the page left (whose face
# changes too, its button pressed, and which may still be shown for a while),
# framed, painted and with the keyboard.
turn_page() {
  local left=$did
  xdotool key "$2"
  next_page() {
    did=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -vx "$left" | head -n1) || true
    [ -n "$did" ]
  }
  e2e_poll 10 next_page "$1" || e2e_fail "$2 did not turn the page of \"$1\""
  dialog_ready "$1"
}

# A click on a point of the dialog did.
click() { xdotool mousemove --window "$did" "$1" "$2" click 1; }
# A list of classes: one radio a row of 22 pixels from 13; OK at a third of
# the width, 32 pixels above the bottom.
pick_class() {
  dialog "$1"
  click 60 $((13 + 22 * ($2 - 1)))
  eval "$(xdotool getwindowgeometry --shell "$did")"
  click $((WIDTH / 3)) $((HEIGHT - 32))
  closed "$1" "OK"
}


# The files of the temporary folder (the open document's scratch file and
# the report files of the text windows open).
temp_files() { find "$e2e_work/tmp" -mindepth 1 | wc -l; }
# The newest report file of the temporary folder, read as UTF-8 ($1: the
# text window whose report it is, open).
report_text() {
  local f
  f=$(ls -t "$e2e_work/tmp"/*.TMP 2>/dev/null | head -n1)
  [ -n "$f" ] || e2e_fail "no report file for \"$1\""
  iconv -f CP1252 -t UTF-8 "$f" | tr -d '\r'
}
# Opens the report of the "&Analisi" item $1 items below the highlighted
# one into $2 (the window's caption), copies its text into $3 and keeps a
# picture $4; Esc closes the window and its file goes.
read_report() {
  local files
  files=$(temp_files)
  menu a "$1"
  dialog "$2"
  e2e_poll 10 eval '[ "$(temp_files)" -gt "$files" ]' || e2e_fail "no report file for \"$2\""
  report_text "$2" >"$3"
  keep "$4"
  xdotool key --clearmodifiers Escape
  closed "$2" "Esc"
  e2e_poll 5 eval '[ "$(temp_files)" -eq "$files" ]' || e2e_fail "the report file of \"$2\" stays: $(ls -A "$e2e_work/tmp")"
}

viewer_shows() { e2e_logged "$e2e_work/viewer.log" "shown $1"; }
# A picture of the viewer on its tab $1 (a click on the tab at x = $2).
keep_viewer() {
  xdotool windowraise "$vid" 2>/dev/null || true
  xdotool mousemove --window "$vid" "$2" 12 click 1
  drawn() { import -window "$vid" "$shot" 2>/dev/null && [ "$(spread)" -gt 60 ]; }
  e2e_poll 10 drawn || e2e_fail "the viewer's tab \"$1\" shows nothing"
  cp "$shot" "$artifacts/$3"
}

# ---- 1. the section, its materials and the calculation ----------------------------

# File > Nuovo.
menu f 0
e2e_poll 10 titled 'EK - Senza nome' || e2e_fail "File > Nuovo gave the window \"$(title)\""

# "IMPOSTA SEZIONE": concrete (second box) and its bars (fourth), Tab to OK.
menu i 1
dialog 'ELEMENTI COMPONENTI LA SEZIONE'
xdotool key Tab space Tab Tab space Tab Tab Tab
keep job-1-components.png
xdotool key Return
closed 'ELEMENTI COMPONENTI LA SEZIONE' "OK"

# "Sezione in calcestruzzo": the name, the third shape (rectangle symmetric
# about both axes), Avanti; B and H, Fine.
menu i 3
dialog 'GEOMETRIA SEZIONE'
xdotool key Tab
type_text 'Rettangolo 300 x 500'
xdotool key Tab Tab Down Down space
turn_page 'GEOMETRIA SEZIONE' alt+a
xdotool key Tab Tab ctrl+a
type_text 0.3
xdotool key Tab ctrl+a
type_text 0.5
keep job-1-rectangle.png
xdotool key alt+f
closed 'GEOMETRIA SEZIONE' "Fine"

# "Armature sezione in calcestruzzo": the name, the layout with fields,
# Avanti; a row (Tab from the grid to its "+", Space), its cells typed and
# taken with Enter: a rectangular field (2) of 4 bars of 20 mm centred at
# (0, 0), 0.22 x 0.42 m.
menu i 4
dialog 'ARMATURE SEZIONE'
xdotool key Tab
type_text '4 barre diametro 20'
xdotool key Tab Tab Down space
turn_page 'ARMATURE SEZIONE' alt+a
xdotool key Tab space
for v in 2 4 20 0 0 0.22 0.42; do
  type_text "$v"
  xdotool key Return
done
keep job-1-bars.png
# A second row the same way: "+" puts the cursor on the new row's first
# cell, so that its values go into it and the first row keeps its own. The
# new row goes again (the grid's context menu, "&Elimina righe selezionate"
# on the row of the cursor), the section stays the beam's.
xdotool key Tab space
for v in 2 4 16 0 0 0.1 0.3; do
  type_text "$v"
  xdotool key Return
done
keep job-1-bars-new-row.png
# The right button is held until the menu is there (a press and a release
# taken at once may close it again), then Elimina is chosen by its letter.
before=$(visible)
eval "$(xdotool getwindowgeometry --shell "$did")"
xdotool mousemove --window "$did" $((WIDTH / 2)) $((HEIGHT / 2)) mousedown 3
popup_shown() { [ -n "$(comm -13 <(echo "$before") <(visible))" ]; }
e2e_poll 10 popup_shown || e2e_fail "the grid of \"ARMATURE SEZIONE\" opened no context menu"
xdotool mouseup 3
xdotool key e
e2e_poll 10 eval '! popup_shown' || e2e_fail "the context menu of \"ARMATURE SEZIONE\" stays open"
xdotool key alt+f
closed 'ARMATURE SEZIONE' "Fine"

# "IMPOSTA CALCOLO": the ultimate limit state is the method of a new
# document; Tab to the analysis types, Down to "Calcolo dominio N-My",
# space; Tab past the other groups (one stop each) to OK.
menu i 2
dialog 'IMPOSTA CALCOLO'
xdotool key Tab Down space
for _ in 1 2 3; do xdotool key Tab; done
keep job-1-calculation.png
xdotool key Return
closed 'IMPOSTA CALCOLO' "OK"

# "Materiali": the concrete's class C25/30 from the strength classes, Avanti;
# the bars' class B450C, Fine.
menu i 5
dialog 'GRANDEZZE MATERIALE SEZIONE IN CALCESTRUZZO'
xdotool key Tab space
pick_class 'CLASSE DI RESISTENZA CALCESTRUZZO' 5
dialog 'GRANDEZZE MATERIALE SEZIONE IN CALCESTRUZZO'
keep job-1-concrete.png
xdotool key alt+a
closed 'GRANDEZZE MATERIALE SEZIONE IN CALCESTRUZZO' "Avanti"
dialog 'GRANDEZZE MATERIALE ARMATURE SEZIONE IN CALCESTRUZZO'
xdotool key Tab space
pick_class 'CLASSE DI RESISTENZA ACCIAIO PER ARMATURE' 2
dialog 'GRANDEZZE MATERIALE ARMATURE SEZIONE IN CALCESTRUZZO'
keep job-1-bar-steel.png
xdotool key alt+f
closed 'GRANDEZZE MATERIALE ARMATURE SEZIONE IN CALCESTRUZZO' "Fine"

# The viewer shows the section.
keep_viewer 'SEZIONE' 30 job-1-section.png

# File > Salva con nome: Trave.EK in the examples folder, where the file
# dialog opens.
document="$examples/Trave.EK"
menu f 3
dialog 'Salva con nome'
xdotool key ctrl+a
type_text Trave.EK
xdotool key Return
e2e_poll 10 titled 'EK - Trave.EK' || e2e_fail "the window is \"$(title)\" after the save"
[ -s "$document" ] || e2e_fail "no document $document"

# Closed (File > Nuovo) and opened again (File > Apri...).
menu f 0
e2e_poll 10 titled 'EK - Senza nome' || e2e_fail "File > Nuovo gave the window \"$(title)\""
menu f 1
dialog 'Apri'
xdotool key ctrl+a
type_text Trave.EK
xdotool key Return
e2e_poll 10 titled 'EK - Trave.EK' || e2e_fail "the window is \"$(title)\" after the opening"

# The data report of the document opened again holds what was entered, in
# the units of a new document (the program's units file): E of C25/30 is
# 22000 ((0.83 x 30 + 8) / 10)^0.3 = 31447 N/mm²; every value fits its field.
read_report 1 'Visualizzazione dati' "$e2e_work/data.txt" job-1-data-report.png
for line in 'Metodo agli stati limite' 'Calcolo dominio N-My' \
  'Rck =        30.00 N/mm², resistenza caratteristica cubica' \
  'fck =        24.90 N/mm², resistenza caratteristica cilindrica' \
  'E   =        31447 N/mm², modulo elastico' \
  'fsyk=       450.00 N/mm², tensione caratteristica di snervamento' \
  'B   =       0.300 m, larghezza sezione' 'H   =       0.500 m, altezza sezione'; do
  grep -qF -- "$line" "$e2e_work/data.txt" || e2e_fail "the data report lacks \"$line\""
done
grep -qE '^ +1 +2 +4 +20 +0\.000 +0\.000 +0\.220 +0\.420' "$e2e_work/data.txt" ||
  e2e_fail "the data report lacks the bar field: $(grep -E '^ +1 ' "$e2e_work/data.txt")"
! grep -qE '^ +2 +2 +4 +16 ' "$e2e_work/data.txt" || e2e_fail "the data report keeps the bar field deleted"
! grep -q '\*\*' "$e2e_work/data.txt" || e2e_fail "the data report overflows a field: $(grep '\*\*' "$e2e_work/data.txt")"

echo "$e2e_name: step 1 done"

# ---- 2. the N-My domain and its values ------------------------------------------------

# The buttons of a form by the mouse: OK at a third of its width, Annulla
# at two thirds, 32 pixels above its bottom; the form $1 goes.
press_ok() {
  eval "$(xdotool getwindowgeometry --shell "$did")"
  click $((WIDTH / 3)) $((HEIGHT - 32))
  closed "$1" "OK"
}
# A radio of the form did clicked (at x = 27, the row y = $1), until it shows its dot.
tick_radio() {
  ticked() {
    timeout 5 import -window "$did" "$shot" 2>/dev/null &&
      [ "$(e2e_pixel "$shot" 27 "$1")" = "75,75,75" ]
  }
  click 27 "$1"
  e2e_poll 10 ticked "$1" || e2e_fail "the radio at row $1 of \"$(xdotool getwindowname "$did")\" stays clear"
}
# "IMPOSTA CALCOLO" with the radios of the rows after $1 ticked in turn (the
# methods at 44, static properties, and 90, ultimate limit state; the
# domains N-My at 235 and N-Mx-My 3D at 281; the shear of elements without
# shear reinforcement at 356), pictured as $1 unless it is "-".
calculation() {
  local picture=$1 y
  shift
  menu i 2
  dialog 'IMPOSTA CALCOLO'
  for y; do tick_radio "$y"; done
  [ "$picture" = - ] || keep "$picture"
  press_ok 'IMPOSTA CALCOLO'
}
# The item $1 places below the first one of the submenu "Opzioni" of "&Inserisci".
option() {
  open_menu i
  local k
  for ((k = 0; k < 8; k++)); do xdotool key Down; done
  xdotool key Right
  for ((k = 0; k < $1; k++)); do xdotool key Down; done
  xdotool key Return
}
# "Numero punti domini" with $1 points on each Mx-My curve (the second
# field) and $2 levels of the 3D domain (the third).
domain_points() {
  option 4
  dialog 'NUMERO PUNTI CALCOLO DOMINI'
  xdotool key Tab ctrl+a
  type_text "$1"
  xdotool key Tab ctrl+a
  type_text "$2"
  xdotool key Tab
  press_ok 'NUMERO PUNTI CALCOLO DOMINI'
}
# The message box or list "$1" in front: its picture $2, then Return presses its OK.
answer_box() {
  dialog "$1"
  keep "$2"
  xdotool key Return
  closed "$1" "Return"
}
# Checks the values of the report $1's lines that begin with $2, in their
# order, against the values that follow in the engine's units (m, N, N·m,
# N/m²), whatever units the report shows them in: within the report's last
# digit, or 0.1 %.
check_values() {
  local file=$1 label=$2 found
  shift 2
  found=$(sed -n "s/^${label} *\([-0-9.]*\) \([^ ,]*\).*/\1 \2/p" "$file")
  awk -v want="$*" -v label="$label" 'BEGIN {
      n = split(want, w, " ")
      f["m"] = 1; f["cm"] = 1e-2; f["mm"] = 1e-3; f["m²"] = 1; f["cm²"] = 1e-4; f["mm²"] = 1e-6
      f["m³"] = 1; f["cm³"] = 1e-6; f["mm³"] = 1e-9; f["m4"] = 1; f["cm4"] = 1e-8; f["mm4"] = 1e-12
      f["N"] = 1; f["daN"] = 10; f["kN"] = 1e3; f["N·m"] = 1; f["kN·m"] = 1e3
      f["N/m²"] = 1; f["kN/m²"] = 1e3; f["N/mm²"] = 1e6; f["rad"] = 1 }
    NF == 2 {
      if (++i > n || !($2 in f)) { bad = 1; exit }
      d = index($1, ".") ? length($1) - index($1, ".") : 0
      tol = 0.5001 * 10 ^ -d * f[$2]; rel = 0.001 * (w[i] < 0 ? -w[i] : w[i])
      if (rel > tol) tol = rel
      v = $1 * f[$2]
      if (v - w[i] > tol || w[i] - v > tol) { bad = 1; exit } }
    END { exit bad || i != n }' <<<"$found" ||
    e2e_fail "the report reads \"$label\" $(echo $found) for the values $*"
}
# The level that the bar of the progress window pw (pw_width wide) shows,
# of $1 levels: the share of its groove that the bar's blue fills, a level
# each 1/$1; the picture stays in progress.png.
bar_level() {
  timeout 5 import -window "$pw" "$e2e_work/progress.png" 2>/dev/null || return 1
  convert "$e2e_work/progress.png" -alpha off -fuzz 12% -fill red -opaque 'rgb(53,155,219)' -fuzz 0 -fill white +opaque red \
    -trim -format '%w %X' info: 2>/dev/null | awk -v levels="$1" -v width="$pw_width" '{ x = $2 + 0; if ($1 < 2) print 0;
      else print int(levels * $1 / (width - 2 * x) + 0.5) }'
}
# Waits for the command before to have ended: the temporary folder holds
# again the files it held when EK was idle (idle_files), its command's
# file gone (it goes after the drawings are sent).
quiet() { e2e_poll 10 eval '[ "$(temp_files)" -eq "$idle_files" ]' || e2e_fail "a command's file stays: $(ls -A "$e2e_work/tmp")"; }
# The text windows sized $1 x $2, as a person drags a corner: "Visualizza
# dati" (the item $3 below the first one of "&Analisi") opened, its window
# sized and closed with Esc; the next text windows open at that size. Sets
# report_size to the size it had.
size_reports() {
  menu a "$3"
  dialog 'Visualizzazione dati'
  eval "$(xdotool getwindowgeometry --shell "$did")"
  report_size="$WIDTH $HEIGHT"
  xdotool windowsize "$did" "$1" "$2"
  closed_data() { xdotool key --clearmodifiers Escape; e2e_poll 5 gone 'Visualizzazione dati'; }
  e2e_poll 10 closed_data || e2e_fail "Esc did not close the sized \"Visualizzazione dati\""
  quiet
}
# Ticks "AUTO SET DATI" (the box with the focus, Space) on the page of the
# wizard "$1" and waits for the page to show the values it proposes: more
# of its face changes than the tick alone.
auto_set() {
  import -window "$did" "$e2e_work/page.png" 2>/dev/null || e2e_fail "no picture of \"$1\""
  xdotool key space
  proposed() {
    import -window "$did" "$shot" 2>/dev/null &&
      awk -v n="$(compare -metric AE "$shot" "$e2e_work/page.png" null: 2>&1)" 'BEGIN { exit !(n + 0 > 200) }'
  }
  e2e_poll 10 proposed || e2e_fail "\"AUTO SET DATI\" proposed no values on \"$1\""
}
# True while the viewer's last drawing is the one of the tabs $1.
viewer_last() { [ "$(tail -n1 "$e2e_work/viewer.log")" = "shown $1" ]; }

# "Verifica a flessione" (the first item the method offers).
menu a 0
e2e_poll 60 viewer_shows '2: SEZIONE | DOMINIO RESISTENTE N-My' ||
  e2e_fail "the viewer shows no N-My domain: $(tail -n1 "$e2e_work/viewer.log")"
keep_viewer 'DOMINIO RESISTENTE N-My' 200 job-2-domain-n-my.png

# The results report: the domain's rows run from N = -2608.2 to +491.7 kN
# (0.1 kN), My at N = 0 is ±106.56 kNm (0.3 %).
results="$e2e_work/results.txt"
read_report 2 'Visualizzazione risultati' "$results" job-2-results-report.png
grep -q '^DOMINIO N-My STATO LIMITE ULTIMO' "$results" || e2e_fail "the results report has no N-My domain"
read -r nmin nmax rows < <(awk '$1 ~ /^[0-9]+$/ && NF == 5 { n = $2; if (c == 0 || n < lo) lo = n; if (c == 0 || n > hi) hi = n; c++ }
  END { printf "%.3f %.3f %d\n", lo, hi, c }' "$results")
[ "$rows" -eq 100 ] || e2e_fail "the domain has $rows rows, not 100"
my_plus=$(sed -n 's/^My+ = *\([-0-9.]*\) kN·m$/\1/p' "$results" | head -n1)
my_minus=$(sed -n 's/^My- = *\([-0-9.]*\) kN·m$/\1/p' "$results" | head -n1)
n_zero=$(sed -n 's/^Nz  = *\([-0-9.]*\) kN$/\1/p' "$results" | head -n1)
awk -v lo="$nmin" -v hi="$nmax" -v p="$my_plus" -v m="$my_minus" -v n0="$n_zero" 'BEGIN {
  ok = (lo + 2608.2 < 0.1 && lo + 2608.2 > -0.1) && (hi - 491.7 < 0.1 && hi - 491.7 > -0.1) && n0 == 0 &&
       (p - 106.56) / 106.56 < 0.003 && (p - 106.56) / 106.56 > -0.003 && p == -m
  exit ok ? 0 : 1 }' || e2e_fail "the N-My domain runs from N = $nmin to $nmax kN with My = $my_plus / $my_minus kN·m at N = $n_zero"
! grep -q '\*\*' "$results" || e2e_fail "the results report overflows a field: $(grep '\*\*' "$results" | head -n3)"
echo "$e2e_name: step 2 done (N from $nmin to $nmax kN, My = ±$my_plus kN·m at N = 0)"

# The data check found nothing to say: the domain was computed, and no list
# (a window "CONTROLLO DATI") or single message ("Errore", "Attenzione") is open.
for caption in 'CONTROLLO DATI' Errore Attenzione; do
  gone "$caption" || e2e_fail "the data check shows \"$caption\" before the N-My domain"
done
keep job-2-data-check.png root

# The static properties, the 3D domain, an action, the ductility, the shear.

# The static properties: the method "Grandezze statiche" in "IMPOSTA CALCOLO";
# "Calcolo gr. statico", first asked before the homogenisation coefficients
# are given, is refused by the data check: its list "CONTROLLO DATI" names
# them, OK (Return) closes it.
idle_files=$(temp_files)
calculation job-2-static-method.png 44
# The list's text is read while it is up: its file is the command's, which
# goes as soon as the command has its answer.
menu a 0
dialog "CONTROLLO DATI"
listed() { cat "$e2e_work"/tmp/*.TMP 2>/dev/null | iconv -f CP1252 -t UTF-8 | grep -F 'Coefficienti di omogeneizzazione non assegnati' >/dev/null; }
e2e_poll 10 listed || e2e_fail "the data check's list does not name the missing homogenisation coefficients"
answer_box "CONTROLLO DATI" job-2-static-refused.png
# "Materiali" gives the coefficients, the concrete's fixed at 1: the bars'
# (the field that has the focus) becomes 15.
menu i 5
dialog 'COEFFICIENTI DI OMOGENEIZZAZIONE'
xdotool key ctrl+a
type_text 15
xdotool key Tab
keep job-2-coefficients.png
press_ok 'COEFFICIENTI DI OMOGENEIZZAZIONE'
# The reports read whole in a larger window (the data check's short lists
# keep the smaller one: back to it at the end).
size_reports 1100 720 1
# The rectangle 0.30 x 0.50 m with m = 15 times 4 bars of 20 mm (As =
# 4·π·0.010² = 1.25664e-3 m²) at x = ±0.11, y = ±0.21 m, about the input
# axes (the barycentre on their origin, so the same about the barycentric
# and principal axes, Alfa = 0):
#   A   = 0.30·0.50 + 15·1.25664e-3              = 0.1688496 m²
#   Jxx = 0.50·0.30³/12 + 15·1.25664e-3·0.11²   = 1.125e-3 + 2.28080e-4 = 1.353080e-3 m4
#   Jyy = 0.30·0.50³/12 + 15·1.25664e-3·0.21²   = 3.125e-3 + 8.31267e-4 = 3.956267e-3 m4
static="$e2e_work/static.txt"
quiet
read_report 0 'Visualizzazione risultati' "$static" job-2-static-properties.png
check_values "$static" 'A   =' 0.1688496
check_values "$static" 'Sx  =' 0
check_values "$static" 'Sy  =' 0
check_values "$static" 'Xg  =' 0
check_values "$static" 'Yg  =' 0
check_values "$static" 'Jxx =' 1.353080e-3 1.353080e-3 1.353080e-3
check_values "$static" 'Jxy =' 0 0
check_values "$static" 'Jyy =' 3.956267e-3 3.956267e-3 3.956267e-3
check_values "$static" 'Alfa=' 0

# The N-Mx-My 3D domain at the ultimate limit state, cancelled with
# "Annulla" in its progress window, however fast the machine runs the
# levels: the run is the largest the masks allow (100 levels of 1000 points,
# "Numero punti domini", Opzioni), and ek_window_hold stops EK (SIGSTOP) at
# a paint of the progress window, told by the display's paint events. While
# EK stands still the window is photographed (once it shows its text) and
# the click on "Annulla" queued; continued, EK takes the click at the next
# step of the run, one of the hundred.
calculation job-2-domain-3d-method.png 90 281
domain_points 1000 100
coproc HOLD { exec "$hold" "$ek" 'Calcolo dominio N-Mx-My' 2>"$e2e_work/hold.log"; }
# bash unsets HOLD_PID and HOLD as soon as the coprocess has ended, which a
# fast build's ek_window_hold does right after "go": its pid and its pipes
# are kept under names of the script's own.
hold_pid=$HOLD_PID
exec {hold_out}<&"${HOLD[0]}" {hold_in}>&"${HOLD[1]}"
e2e_pids+=("$hold_pid")
e2e_logs+=("$e2e_work/hold.log")
hold_says() {
  hold_line=""
  read -r -t "$1" -u "$hold_out" hold_line || true
}
hold_says 20
[ "$hold_line" = ready ] || e2e_fail "ek_window_hold does not watch the display (\"$hold_line\")"
menu a 0
hold_says 60
[ "${hold_line%% *}" = stopped ] || e2e_fail "EK was not held at a paint of its progress window (\"$hold_line\")"
pw=${hold_line#stopped }
eval "$(xdotool getwindowgeometry --shell "$pw")"
pw_width=$WIDTH
# The window shows its text (the level, above the bar): dark print in its
# upper third. Until then EK goes on to the window's next paint.
text_shown() {
  timeout 5 import -window "$pw" "$e2e_work/progress.png" 2>/dev/null &&
    [ "$(convert "$e2e_work/progress.png" -gravity north -crop 100%x33%+0+0 +repage -colorspace gray -threshold 25% \
      -negate -format '%[fx:int(1000*mean)]' info:)" -gt 5 ]
}
paints=1
until text_shown; do
  [ "$paints" -lt 50 ] || e2e_fail "the progress window shows no text in $paints paints"
  echo next >&"$hold_in"
  hold_says 60
  [ "$hold_line" = "stopped $pw" ] || e2e_fail "EK was not held at the next paint of its progress window (\"$hold_line\")"
  paints=$((paints + 1))
done
level=$(bar_level 100)
[ "$level" -lt 100 ] || e2e_fail "the run was at its last level, $level, when it was held"
cp "$e2e_work/progress.png" "$artifacts/job-2-domain-3d-progress.png"
# The click on "Annulla" (the middle of the window, 23 pixels above its
# bottom) waits in EK's queue; then EK goes on.
xdotool mousemove --window "$pw" $((WIDTH / 2)) $((HEIGHT - 23)) click 1
echo go >&"$hold_in"
e2e_poll 10 e2e_ended "$hold_pid" || e2e_fail "ek_window_hold did not let EK go"
exec {hold_out}<&- {hold_in}>&-
e2e_poll 30 gone 'Calcolo dominio N-Mx-My' || e2e_fail "the progress window stays after Annulla"
# Nothing of the cancelled run is shown: the viewer keeps the section alone,
# the results report has nothing to show; the program goes on.
viewer_last '1: SEZIONE' || e2e_fail "the cancelled run drew: $(tail -n1 "$e2e_work/viewer.log")"
quiet
menu a 2
answer_box Errore job-2-domain-3d-cancelled.png
# Back to the 100 points and 20 levels of a new document, run to its end:
# the viewer's 3D tab.
domain_points 100 20
menu a 0
e2e_poll 60 viewer_last '2: DOMINIO RESISTENTE N-Mx-My, 2D | DOMINIO RESISTENTE N-Mx-My' ||
  e2e_fail "the viewer shows no 3D domain: $(tail -n1 "$e2e_work/viewer.log")"
keep_viewer 'DOMINIO RESISTENTE N-Mx-My' 370 job-2-domain-3d.png

# One verification action ("Azioni di verifica D-SLU"), a row (Tab to the
# grid's "+", Space): N = 0 with the My that the N-My domain resists at N =
# 0 as the results report gave it, a point of its boundary (to 0.01 kN·m):
# its vector coefficient is 1, its distance to the boundary 0.
menu i 7
dialog 'SOLLECITAZIONI DI VERIFICA PER DOMINI SLU'
xdotool key Tab space
for v in 0 0 "$my_plus"; do
  type_text "$v"
  xdotool key Return
done
type_text 'Al limite per N = 0'
xdotool key Return
keep job-2-action.png
# Tab to the grid's "+", Tab to OK, Space.
xdotool key Tab Tab space
closed 'SOLLECITAZIONI DI VERIFICA PER DOMINI SLU' "OK"

# The results report of the 3D domain with the action: its vector
# coefficient and its three curvature ductility factors (the reference
# system of a new document is the geometric barycentre, which they need),
# each above 1, and their minima, of action 1.
results3d="$e2e_work/results-3d.txt"
quiet
read_report 2 'Visualizzazione risultati' "$results3d" job-2-ductility.png
read -r coefficient mu_x mu_y mu_xy < <(awk '$1 == 1 && NF >= 8 && $5 ~ /^[0-9.]+$/ { print $5, $6, $7, $8; exit }' "$results3d")
awk -v c="${coefficient:-0}" 'BEGIN { exit !(c >= 0.99 && c <= 1.01) }' ||
  e2e_fail "the action on the boundary has the vector coefficient ${coefficient:-none}, not 1.00"
grep -qF "Coefficiente vettoriale minimo: $coefficient (az.n.1)" "$results3d" || e2e_fail "the report lacks the least vector coefficient"
awk -v x="${mu_x:-0}" -v y="${mu_y:-0}" -v xy="${mu_xy:-0}" 'BEGIN { exit !(x > 1 && y > 1 && xy > 1) }' ||
  e2e_fail "the ductility factors read ${mu_x:-none} ${mu_y:-none} ${mu_xy:-none}"
for line in "Fattore duttilità minimo µø[Mx]:   $mu_x (az.n.1)" "Fattore duttilità minimo µø[My]:   $mu_y (az.n.1)" \
  "Fattore duttilità minimo µø[MxMy]: $mu_xy (az.n.1)"; do
  grep -qF -- "$line" "$results3d" || e2e_fail "the report lacks \"$line\""
done

# The shear check of elements without shear reinforcement ("IMPOSTA
# CALCOLO"), through its wizard "VERIFICA A TAGLIO": "AUTO SET DATI" on the
# materials and on the quantities, Avanti; a row (Tab to the grid's "+",
# Space), the action N = 0, M = 0, VEd = 50 kN typed in it (in kN, the
# forces of a new document), Fine.
calculation job-2-shear-method.png 356
menu a 1
dialog 'VERIFICA A TAGLIO'
auto_set 'VERIFICA A TAGLIO'
keep job-2-shear-materials.png
turn_page 'VERIFICA A TAGLIO' alt+a
auto_set 'VERIFICA A TAGLIO'
keep job-2-shear-quantities.png
turn_page 'VERIFICA A TAGLIO' alt+a
xdotool key Tab space
for v in 0 0 50; do
  type_text "$v"
  xdotool key Return
done
keep job-2-shear-action.png
xdotool key alt+f
closed 'VERIFICA A TAGLIO' "Fine"
# By hand (expression 4.1.23, lengths in mm, stresses in N/mm²): d = 250 +
# 210 = 460, k = 1 + √(200/460) = 1.65938, ρl = 2·314.159/(300·460) =
# 4.55303e-3 (the two lower bars), fck = 24.9, γc = 1.5:
# VRd = 0.18·k·(100·ρl·fck)^(1/3)/γc·bw·d = 0.18·1.65938·2.24648/1.5·300·460
#     = 61732 N (above vmin·bw·d = 0.035·k^1.5·fck^0.5·bw·d = 51521 N);
# VRd/VEd = 61.73/50 = 1.23.
shear="$e2e_work/shear.txt"
quiet
read_report 3 'Visualizzazione risultati' "$shear" job-2-shear-report.png
grep -qF 'VRd/VEd= 1.23 (Az.n. 1)' "$shear" || e2e_fail "the shear report lacks \"VRd/VEd= 1.23 (Az.n. 1)\""
check_values "$shear" 'fck  =' 24.9e6
check_values "$shear" 'Ac   =' 0.15
check_values "$shear" 'bw   =' 0.30
check_values "$shear" 'd+   =' 0.46
check_values "$shear" 'Ali  =' 6.28319e-4
# The action's line, under the headings "VRdc" and its unit, "(kN)".
read -r vrd ratio unit < <(awk '/VRdc/ { getline; u = $4 } $1 == 1 && NF >= 6 { print $5, $6, u; exit }' "$shear")
awk -v v="${vrd:-0}" -v r="${ratio:-0}" -v u="${unit:-}" 'BEGIN { f = u == "(kN)" ? 1000 : u == "(N)" ? 1 : 0
  exit !(v * f > 61732 * 0.999 && v * f < 61732 * 1.001 && r == 1.23) }' ||
  e2e_fail "the shear action reads VRd = ${vrd:-none} ${unit:-}, VRd/VEd = ${ratio:-none}"

# Back to the N-My domain for the print: "IMPOSTA CALCOLO", "Verifica a
# flessione"; the text windows to their size before.
size_reports $report_size 2
calculation - 235
menu a 0
e2e_poll 60 viewer_last '2: SEZIONE | DOMINIO RESISTENTE N-My' ||
  e2e_fail "the viewer shows no N-My domain: $(tail -n1 "$e2e_work/viewer.log")"
echo "$e2e_name: step 2 done (static properties, 3D domain held at paint $paints with its bar at $level %, cancelled, then run, action coefficient $coefficient, ductility $mu_x $mu_y $mu_xy, shear VRd = $vrd ${unit//[()]/})"

# ---- 3. the report printed, the 3D domain in the viewer ------------------------------

# Ctrl+P: "Risultati" ticked (Tab, space), Tab to OK; the file dialog names the PDF.
# Counted once the last command's file has gone.
quiet
files=$(temp_files)
focus_main
xdotool key --clearmodifiers ctrl+p
dialog 'SELEZIONE PER LA STAMPA'
xdotool key Tab space
keep job-3-print-selection.png
xdotool key Tab space
# The name only: a long path typed into the dialog's name field can lose
# keys to its completer on a loaded machine.
dialog 'Stampa su file PDF'
xdotool key ctrl+a
type_text risultati.pdf
xdotool key Return
pdf=""
printed() {
  pdf=$(find "$e2e_work" -name risultati.pdf 2>/dev/null | head -n1)
  [ -n "$pdf" ] && pdfinfo "$pdf" >/dev/null 2>&1 && [ "$(temp_files)" -eq "$files" ]
}
e2e_poll 60 printed || e2e_fail "no complete PDF risultati.pdf (${pdf:-none}), or parts left: $(ls -A "$e2e_work/tmp")"
pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
[ "$pages" -ge 2 ] || e2e_fail "the PDF of the results has $pages pages"
pdftotext -layout "$pdf" "$e2e_work/risultati-pdf.txt"
grep -q 'DOMINIO N-My STATO LIMITE ULTIMO' "$e2e_work/risultati-pdf.txt" || e2e_fail "the PDF does not hold the N-My domain"
grep -q -- '-2608.23' "$e2e_work/risultati-pdf.txt" || e2e_fail "the PDF does not hold the domain's first row"
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$pdf" "$e2e_work/page" || e2e_fail "pdftoppm could not render the first page"
cp "$e2e_work/page.png" "$artifacts/job-3-pdf-page-1.png"

# "IMPOSTA CALCOLO": "Calcolo dominio N-Mx-My 3D" (Tab to the chosen N-My,
# two down, space), Tab to OK;
# "Verifica a flessione": the viewer shows the 2D sections and the 3D domain
# (its last drawings: step 2 showed the same ones before).
menu i 2
dialog 'IMPOSTA CALCOLO'
xdotool key Tab Down Down space
for _ in 1 2 3; do xdotool key Tab; done
xdotool key Return
closed 'IMPOSTA CALCOLO' "OK"
menu a 0
e2e_poll 90 viewer_last '2: DOMINIO RESISTENTE N-Mx-My, 2D | DOMINIO RESISTENTE N-Mx-My' ||
  e2e_fail "the viewer shows no 3D domain: $(tail -n1 "$e2e_work/viewer.log")"
keep_viewer 'DOMINIO RESISTENTE N-Mx-My' 370 job-3-domain-3d.png
echo "$e2e_name: step 3 done (PDF of $pages pages)"

# File > Anteprima di stampa (Alt+F, M): the print selection keeps "Risultati"
# ticked from the print; Tab to OK. The preview is a window of its own,
# captioned as EK's window; the middle of its page holds the report's text:
# dark print on white paper. Esc closes it, and the part file goes.
preview_window() {
  preview_id=$(xdotool search --onlyvisible --name '^EK - Trave\.EK$' 2>/dev/null | grep -vx "$wid" | head -n1) || true
  [ -n "$preview_id" ]
}
quiet
files=$(temp_files)
open_menu f
xdotool key m
dialog 'SELEZIONE PER LA STAMPA'
xdotool key Tab Tab space
e2e_poll 30 preview_window || e2e_fail "no print preview window"
did=$preview_id
e2e_poll 10 e2e_framed "$did" || e2e_fail "the print preview was not framed"
# The page's middle: ink between 1 % and 30 % of it, on white paper.
page_printed() {
  import -window "$did" "$shot" 2>/dev/null || return 1
  read -r ink paper < <(convert "$shot" -gravity center -crop 40x60%+0+0 +repage -colorspace gray \
    \( +clone -threshold 40% -format '%[fx:int(10000*(1-mean))] ' -write info: +delete \) \
    -format '%[fx:int(100*mean)]\n' info:)
  [ "$ink" -gt 100 ] && [ "$ink" -lt 3000 ] && [ "$paper" -gt 70 ]
}
e2e_poll 20 page_printed || e2e_fail "the print preview shows a blank page (ink ${ink:-?}, paper ${paper:-?})"
[ "$(temp_files)" -eq $((files + 1)) ] || e2e_fail "the preview holds $(temp_files) temporary files, not $((files + 1))"
keep job-3-print-preview.png
e2e_focus "$did"
xdotool key --clearmodifiers Escape
e2e_poll 10 eval '! preview_window' || e2e_fail "the print preview stays open after Esc"
e2e_poll 5 eval '[ "$(temp_files)" -eq "$files" ]' || e2e_fail "the preview's part file stays: $(ls -A "$e2e_work/tmp")"
echo "$e2e_name: step 3 done (print preview)"

# ---- 4. the allowable-stress method: one load condition and its stresses ------------

# The face of the dialog did kept, and compared with the one it shows now.
keep_face() { import -window "$did" "$e2e_work/face.png" 2>/dev/null || e2e_fail "no picture of the dialog"; }
new_face() { import -window "$did" "$shot" 2>/dev/null && ! compare -metric AE "$shot" "$e2e_work/face.png" null: 2>/dev/null; }
# The face stays as it is from one picture to the next.
settled() {
  cp "$shot" "$e2e_work/face.png"
  import -window "$did" "$shot" 2>/dev/null && compare -metric AE "$shot" "$e2e_work/face.png" null: 2>/dev/null
}
# Presses the keys $@ in the dialog did and waits until its face changed and
# settled: a form rebuilt after an entry takes the keys that follow only then.
rebuilt() {
  keep_face
  xdotool key "$@"
  e2e_poll 10 new_face || e2e_fail "the keys $* changed nothing in the dialog"
  e2e_poll 10 settled || e2e_fail "the dialog does not settle after $*"
}
# Types a value that may begin with a minus.
type_value() { xdotool type --delay 5 -- "$1"; }

# "IMPOSTA CALCOLO": Up to "Metodo delle tensioni ammissibili", space (the
# form is rebuilt for the method); Tab to the analysis types, on the chosen
# 3D domain, Up five times to "Verifica in flessione retta nel piano yz" (N
# and My), space; Tab past the two options to OK. The concrete keeps
# "Resistenza a trazione sezione in calcestruzzo" clear: it takes no tension.
menu i 2
dialog 'IMPOSTA CALCOLO'
rebuilt Up space
xdotool key Tab Up Up Up Up Up space
for _ in 1 2 3; do xdotool key Tab; done
keep job-4-calculation.png
xdotool key Return
closed 'IMPOSTA CALCOLO' "OK"

# "Materiali", the pages of the method: the concrete's Rck = 30 N/mm² with
# "AUTO SET DATI" (E = 5700 sqrt(30) = 31220 N/mm², m = 1, sigma- = -(6 +
# (30 - 15)/4) = -9.75 N/mm²), Avanti; the bars' "AUTO SET DATI" (fsyk 450,
# m = 15, E = 15 x 31220 N/mm², ±255 N/mm²), Fine.
menu i 5
dialog 'GRANDEZZE MATERIALE SEZIONE IN CALCESTRUZZO'
rebuilt Tab space
xdotool key Tab ctrl+a
type_text 30
rebuilt Tab
keep job-4-concrete.png
xdotool key alt+a
closed 'GRANDEZZE MATERIALE SEZIONE IN CALCESTRUZZO' "Avanti"
dialog 'GRANDEZZE MATERIALE ARMATURE SEZIONE IN CALCESTRUZZO'
rebuilt Tab space
keep job-4-bar-steel.png
xdotool key alt+f
closed 'GRANDEZZE MATERIALE ARMATURE SEZIONE IN CALCESTRUZZO' "Fine"

# "Verifica a flessione" asks for the load conditions first: a row (Tab
# from the grid to its "+", Space), N = -500 kN, Mx = 0, My = 100 kN·m and
# its name, each taken with Enter; OK. The data check passes without a word
# (no "CONTROLLO DATI" list) and the viewer shows the stresses of the condition.
menu a 0
dialog 'AZIONI AGENTI SULLA SEZIONE'
rebuilt Tab space
for v in -500 0 100 'N -500 kN, My 100 kNm'; do
  type_value "$v"
  xdotool key Return
done
keep job-4-load-condition.png
eval "$(xdotool getwindowgeometry --shell "$did")"
click $((WIDTH * 44 / 100)) $((HEIGHT - 38))
closed 'AZIONI AGENTI SULLA SEZIONE' "OK"
stresses='PRESSO FLESSIONE RETTA (N-My), condizione di carico n. 1'
e2e_poll 60 viewer_shows "1: $stresses" || e2e_fail "the viewer shows no stresses: $(tail -n1 "$e2e_work/viewer.log")"
! xdotool search --onlyvisible --name '^CONTROLLO DATI$' >/dev/null 2>&1 || e2e_fail "the data check lists faults"
keep_viewer "$stresses" 120 job-4-stresses.png
# The compressed part of the concrete, filled grey in the drawing, spans the
# width b = 300 mm and the depth x = 297.46 mm (the hand values below): its
# box is about as high as wide (x/b = 0.99; a few pixels of outline aside).
read -r zone_w zone_h < <(convert "$artifacts/job-4-stresses.png" -alpha off -fuzz 3% -fill red -opaque 'rgb(128,128,128)' \
  -fill white +opaque red -fill black -opaque red -negate -morphology Open Square:3 -negate -trim -format '%w %h\n' info:)
awk -v w="$zone_w" -v h="$zone_h" 'BEGIN { exit (w > 50 && h / w > 0.93 && h / w < 1.05) ? 0 : 1 }' ||
  e2e_fail "the compressed zone of the drawing is ${zone_w:-?} x ${zone_h:-?} pixels, not about square"

# The data report holds the method and the coefficients m of the pages:
# 1 for the concrete (the reference), 15 for the bars, so n = 15.
mta_data="$e2e_work/data-mta.txt"
read_report 1 'Visualizzazione dati' "$mta_data" job-4-data-report.png
for line in 'Metodo delle tensioni ammissibili' 'Verifica in flessione retta nel piano yz'; do
  grep -qF -- "$line" "$mta_data" || e2e_fail "the data report lacks \"$line\""
done
m_values=$(sed -n 's/^m *= *\([-0-9.]*\), coefficiente di omogeneizzazione$/\1/p' "$mta_data" | tr '\n' ' ')
[ "$m_values" = "1.000 15.000 " ] || e2e_fail "the data report gives m = ${m_values:-none}, not 1.000 for the concrete and 15.000 for the bars"

# The results report against the hand values. Concrete without tension,
# n = Es/Ec = 15 (the bars' m), the rectangle 300 x 500 mm with y along the
# 500, two bars of 314.16 mm² at y = -210 and two at +210 mm; N = -500 kN and
# My = +100 kN·m (stretching the fibres at y > 0), e = My/N = 200 mm, beyond
# the core of the whole section (I/(A 250) = 3.956e9/(168850 x 250) = 93.7
# mm): cracked. With x the compressed depth from the edge y = -250 and
# sigma_c the edge stress, sigma(y) = sigma_c (x - 250 - y)/x; the balance of
# N and My about the centre gives x = 297.46 mm, so yn = +47.46 mm and
#   sigma_c = -10.50 N/mm² (C = 300 x 297.46 x 10.50/2 = 468.4 kN at
#             y = -250 + 297.46/3 = -150.85 mm),
#   bars at y = -210: 15 x -10.50 x (297.46 - 40)/297.46 = -136.30 N/mm² (-85.6 kN),
#   bars at y = +210: 15 x -10.50 x (297.46 - 460)/297.46 = +86.05 N/mm² (+54.1 kN);
#   N = -468.4 - 85.6 + 54.1 = -500.0 kN, My = 468.4 x 0.15085 + (85.6 + 54.1) x 0.21 = 100.0 kN·m.
# The concrete's greatest stress is no tension (blank, or nought).
mta="$e2e_work/results-mta.txt"
read_report 2 'Visualizzazione risultati' "$mta" job-4-results-report.png
! grep -q '\*\*' "$mta" || e2e_fail "the stress report overflows a field: $(grep '\*\*' "$mta" | head -n3)"
yn=$(sed -n 's/^xn=.*, yn= *\([-0-9.e+]*\) m, sezione in calcestruzzo$/\1/p' "$mta" | head -n1)
stress_pair() {
  sed -n "s/^sigma-= *\([-0-9.]*\) N\/mm²,  sigma+= *\([-0-9.]*\) *N\/mm², $1\$/\1 \2/p" "$mta" | head -n1
}
read -r c_min c_max < <(stress_pair 'sezione in calcestruzzo') || true
read -r s_min s_max < <(stress_pair 'armature sezione in calcestruzzo') || true
awk -v yn="$yn" -v cmin="$c_min" -v cmax="${c_max:-}" -v smin="$s_min" -v smax="$s_max" 'function near(v, w, tol) { return v - w < tol && w - v < tol }
  BEGIN { ok = yn != "" && cmin != "" && smin != "" && smax != "" && near(yn * 1000, 47.46, 0.05) &&
         near(cmin, -10.50, 0.02) && (cmax == "" || cmax + 0 <= 0) && near(smin, -136.30, 0.05) && near(smax, 86.05, 0.05)
  exit ok ? 0 : 1 }' ||
  e2e_fail "the stresses: yn = ${yn:-?} m, concrete ${c_min:-?} / ${c_max:-blank}, bars ${s_min:-?} / ${s_max:-?} N/mm²; by hand yn = 0.04746 m, -10.50 / none, -136.30 / +86.05"
echo "$e2e_name: step 4 done (yn = $yn m, concrete $c_min N/mm², bars $s_min / $s_max N/mm²)"

# ---- the end ----------------------------------------------------------------------------

# File > Esci: the changed document asks to be saved, answered "No";
# EK's window in front first, the viewer's covers its upper left.
focus_main
e2e_quit "$artifacts/job-5-quit.png"
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc"
e2e_end_viewer "$viewer"
e2e_none_left
e2e_no_reports
left=$(find "$e2e_work/tmp" -mindepth 1 | wc -l)
[ "$left" -eq 0 ] || e2e_fail "$left files left in the temporary folder: $(ls -A "$e2e_work/tmp")"
echo "$e2e_name: passed (screenshots $artifacts/job-*.png)"
