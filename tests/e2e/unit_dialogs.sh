#!/usr/bin/env bash
# The unit dialogs end to end: EK from a copy of the program tree, on a
# display of its own, opens the example document; from the menu "Unità",
# "&Unità di Misura" the user opens "Lunghezza", picks "&centimetri" and
# presses Enter (OK); "Tensioni" then shows the example's own stress unit
# (N/mm², a unit of the user's) and is left with Esc; "&Salva Unità..."
# writes the units to a file, which holds the centimetre length unit and the
# moment unit defined from it, "kN·cm".
# Each dialog is photographed. EK is closed with Alt+F, E, its question
# whether to save the document answered "No"; nothing is left behind.
# usage: unit_dialogs.sh <program tree> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_unit_dialogs
tree=$1
artifacts=$2
suppressions=$3
caption='EK - Rettangolo-300x500.EK'
source "$(dirname "$0")/display.sh"
e2e_begin "$artifacts" unit-length.png
rm -f "$artifacts/unit-stress.png"
e2e_logs=("$e2e_work/ek.log" "$e2e_work/viewer.log")

e2e_copy_tree "$tree"
e2e_start_display

e2e_start_example "$suppressions"

e2e_find_windows "$caption"
e2e_poll 10 e2e_framed "$wid" || e2e_fail "the window was not framed"

# Waits for the window of the caption; sets did to it.
dialog() {
  did=$(e2e_window 10 --onlyvisible --name "^$1\$") || true
  [ -n "$did" ] || e2e_fail "no window \"$1\" within 10 s"
  e2e_poll 10 e2e_framed "$did" || e2e_fail "the window \"$1\" was not framed"
}
gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# A picture of the dialog did once it shows more than a blank face: its
# radios, edits and texts give the picture's grey levels a spread.
shot="$e2e_work/shot.png"
spread() { convert "$shot" -format '%[fx:int(1000*standard_deviation)]' info:; }
painted() { import -window "$did" "$shot" 2>/dev/null && [ "$(spread)" -gt 60 ]; }
keep() {
  e2e_poll 10 painted || {
    cp "$shot" "$artifacts/$1" 2>/dev/null || true
    e2e_fail "the dialog of $1 shows a blank face (spread $(spread))"
  }
  cp "$shot" "$artifacts/$1"
}

# Length: centimetres, then Enter for OK.
e2e_units_item l
dialog 'Unità di Misura Lineare'
e2e_focus "$did"
e2e_poll 10 painted || e2e_fail "the length dialog shows a blank face (spread $(spread))"
cp "$shot" "$e2e_work/metres.png"
xdotool key --clearmodifiers alt+c
# The radio, the edits and the preview change with the choice.
changed() { import -window "$did" "$shot" 2>/dev/null && ! compare -metric AE "$shot" "$e2e_work/metres.png" null: 2>/dev/null; }
e2e_poll 10 changed || e2e_fail "Alt+C changed nothing in the length dialog"
keep unit-length.png
xdotool key Return
e2e_poll 10 gone 'Unità di Misura Lineare' || e2e_fail "Enter did not close the length dialog"

# Stresses: the user's unit, which the new length unit leaves as it was; Esc leaves it.
e2e_units_item t
dialog 'Unità di Misura Tensioni'
keep unit-stress.png
e2e_focus "$did"
xdotool key Escape
e2e_poll 10 gone 'Unità di Misura Tensioni' || e2e_fail "Esc did not close the stress dialog"

# The units to a file: the file dialog's name field, then Enter.
units="$e2e_work/units.udm"
e2e_units_item s
did=$(e2e_window 10 --onlyvisible --name '^(Save As|Salva.*)$') || true
[ -n "$did" ] || e2e_fail "\"&Salva Unità...\" opened no file dialog"
e2e_focus "$did"
xdotool type --delay 5 "$units"
xdotool key Return
e2e_poll 10 test -s "$units" || e2e_fail "no units file $units"
python3 - "$units" <<'EOF' || e2e_fail "the units file lacks the centimetre length or the moment unit kN·cm"
import struct, sys
data = open(sys.argv[1], "rb").read()
wanted = ["centimetri".encode("utf-16-le"), "kN\u00b7cm".encode("utf-16-le"), struct.pack("<d", 0.01)]
missing = [w for w in wanted if w not in data]
sys.exit(1 if missing else 0)
EOF

# Alt+F, E; "Salvare le modifiche...?": Tab to "No", space.
e2e_focus "$wid"
xdotool key --clearmodifiers alt+f
e2e_poll 5 e2e_menu_open || e2e_fail "Alt+F opened no menu"
xdotool key e
box=$(e2e_window 10 --onlyvisible --name '^EK$') || true
[ -n "$box" ] || e2e_fail "no question whether to save the document"
e2e_focus "$box"
xdotool key Tab space
e2e_wait_exit "$ek" "Alt+F, E, No"
cp "$e2e_work/ek.log" "$artifacts/unit-dialogs.log"
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc"

e2e_end_viewer "$viewer"
e2e_none_left
e2e_no_reports
echo "$e2e_name: passed (screenshots $artifacts/unit-length.png, $artifacts/unit-stress.png)"
