#!/usr/bin/env bash
# A typo in a grid never becomes a number nobody typed: EK on the document of
# the allowable-stress method, "&Analisi" > "Verifica a flessione", whose
# grid of load conditions opens on the first cell. The keys "--2500" and
# Enter: the box "Immettere un numero." over the grid (photographed), the
# editor kept on the refused text; after its OK the keys "40", Enter, "60",
# Enter store 40 and 60 in the first two cells, each as typed, and nothing
# made of the refused text's remains (the grid photographed). OK runs the
# check, and the results report gives the first load condition N = 40.
# usage: typed_numbers.sh <program tree> <document> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_typed_numbers
tree=$1
document=$2
artifacts=$3
suppressions=$4
name=${document##*/}
source "$(dirname "$0")/display.sh"
e2e_begin "$artifacts" typed-number-refused.png
rm -f "$artifacts/typed-number-stored.png"
e2e_logs=("$e2e_work/ek.log" "$e2e_work/viewer.log")

e2e_copy_tree "$tree"
cp "$document" "$e2e_work/EK/System/Esempi/$name"
e2e_start_display
e2e_start_example "$suppressions" "$name"
e2e_find_windows "EK - $name"
e2e_poll 10 e2e_framed "$wid" || e2e_fail "the window was not framed"

shot="$e2e_work/shot.png"
spread() { convert "$shot" -colorspace gray -format '%[fx:int(1000*standard_deviation)]' info:; }
# Waits for the window of the caption to be framed, painted and given the
# keyboard; sets did.
dialog() {
  did=$(e2e_window 20 --onlyvisible --name "^$1\$") || e2e_fail "no window \"$1\" within 20 s"
  e2e_poll 10 e2e_framed "$did" || e2e_fail "the window \"$1\" was not framed"
  painted() { import -window "$did" "$shot" 2>/dev/null && [ "$(spread)" -gt 60 ]; }
  e2e_poll 10 painted || e2e_fail "the window \"$1\" shows a blank face"
  e2e_focus "$did"
}
gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
# "&Analisi", the item $1 places below the first, by the keyboard.
analysis_item() {
  e2e_focus "$wid"
  xdotool key --clearmodifiers alt+a
  e2e_poll 5 e2e_menu_open || e2e_fail "Alt+A opened no menu"
  local i
  for ((i = 0; i < $1; i++)); do xdotool key Down; done
  xdotool key Return
}
# The face of the dialog did stays as it is from one picture to the next.
settled() {
  cp "$shot" "$e2e_work/face.png"
  import -window "$did" "$shot" 2>/dev/null && compare -metric AE "$shot" "$e2e_work/face.png" null: 2>/dev/null
}

grid_caption='AZIONI AGENTI SULLA SEZIONE'
analysis_item 0
dialog "$grid_caption"
grid=$did
# The grid has the keyboard from the dialog's first moment; its face settles
# (the current cell's frame shown): the typo, and Enter.
e2e_poll 10 settled || e2e_fail "the grid does not settle"
xdotool type --delay 5 -- '--2500'
xdotool key Return
box=$(e2e_window 20 --onlyvisible --name '^EK$') || e2e_fail "the typo gave no box"
e2e_poll 10 e2e_framed "$box" || e2e_fail "the box was not framed"
box_painted() { import -window "$box" "$shot" 2>/dev/null && [ "$(spread)" -gt 60 ]; }
e2e_poll 10 box_painted || e2e_fail "the box stays blank"
import -window root "$artifacts/typed-number-refused.png" || e2e_fail "no picture of the box"
e2e_focus "$box"
xdotool key --clearmodifiers Return
e2e_poll 10 gone EK || e2e_fail "Return left the box open"

# The keys that follow replace the refused text whole; Enter takes each.
did=$grid
e2e_focus "$grid"
for v in 40 60; do
  xdotool type --delay 5 -- "$v"
  xdotool key Return
done
xdotool key Escape
e2e_poll 10 settled || e2e_fail "the grid does not settle after the values"
import -window "$grid" "$artifacts/typed-number-stored.png" || e2e_fail "no picture of the grid"
! xdotool search --onlyvisible --name '^EK$' >/dev/null 2>&1 || e2e_fail "the values typed after the typo were refused"

# OK (the first button of the bottom row): the data check passes and the
# calculation runs; the grid closes.
eval "$(xdotool getwindowgeometry --shell "$grid")"
xdotool mousemove --window "$grid" $((WIDTH * 44 / 100)) $((HEIGHT - 38)) click 1
e2e_poll 30 gone "$grid_caption" || e2e_fail "OK left the grid open"
! xdotool search --onlyvisible --name '^CONTROLLO DATI$' >/dev/null 2>&1 || e2e_fail "the data check lists faults"

# The results report ("&Analisi", third item) into a file, from the report
# file of its text window.
temp_files() { find "$e2e_work/tmp" -mindepth 1 -name '*.TMP' | wc -l; }
files=$(temp_files)
analysis_item 2
dialog 'Visualizzazione risultati'
e2e_poll 10 eval '[ "$(temp_files)" -gt "$files" ]' || e2e_fail "no report file for the results"
results="$e2e_work/results.txt"
report=$(ls -t "$e2e_work/tmp"/*.TMP | head -n1)
iconv -f CP1252 -t UTF-8 "$report" | tr -d '\r' >"$results"
xdotool key --clearmodifiers Escape
e2e_poll 10 gone 'Visualizzazione risultati' || e2e_fail "Esc left the results open"
# The first condition's actions about the barycentric axes: N as typed after
# the typo, My as the document had it (the analysis in the plane yz shows
# no Mx).
read -r n_first my_first < <(sed -n 's/^N= *\([-0-9.]*\) N,  Mx= *N·m, My= *\([-0-9.]*\) N·m, riferite agli assi baricentrici$/\1 \2/p' "$results" | head -n1) || true
[ "${n_first:-}" = 40.00 ] && [ "${my_first:-}" = 80000.00 ] ||
  e2e_fail "the first load condition has N = ${n_first:-?} N, My = ${my_first:-?} N·m, not 40.00 and 80000.00: $(grep -m2 'assi baricentrici' "$results")"

e2e_quit "$artifacts/typed-number-quit.png"
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc"
e2e_end_viewer "$viewer"
e2e_none_left
e2e_no_reports
echo "$e2e_name: passed (screenshots $artifacts/typed-number-refused.png, typed-number-stored.png)"
