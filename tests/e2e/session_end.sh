#!/usr/bin/env bash
# The end of a desktop session end to end: SIGTERM, as a session sends it at
# logout, ends EK the way File > Esci does. EK from a copy of the program
# tree, on a display of its own, with a fresh home and temporary folder:
#  1. on the example document as it was opened, SIGTERM ends EK at once with
#     exit code 0, without a question: the scratch file is gone and the
#     profile written;
#  2. on the example with its length unit changed to centimetres ("Unità",
#     "&Unità di Misura", "Lunghezza"), SIGTERM asks whether to save the
#     document; a second SIGTERM while the question is up asks nothing more;
#     "Sì" saves it (the document file is written anew, the old one stays as
#     its backup), EK ends with 0 and leaves nothing behind;
#  3. on the example changed the same way, with the report window of
#     "&Analisi" > "Visualizza dati" open, SIGTERM closes the report window
#     and asks the question; "No" ends EK with 0, the document as it was;
#  4. with a settings file that cannot be written (EK.ini a folder), SIGTERM
#     ends EK at once with 0 and no box: "<EK.ini>\nErrore in scrittura del
#     file." goes to its standard error, and the temporary folder is empty;
#  5. with that settings file, File > Esci shows the box that says so once
#     the run has cleaned up (the temporary folder empty while it is up);
#     SIGTERM then closes the box and ends EK with 0.
# The questions and the box are photographed.
# usage: session_end.sh <program tree> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_session_end
tree=$1
artifacts=$2
suppressions=$3
caption='EK - Rettangolo-300x500.EK'
source "$(dirname "$0")/display.sh"
e2e_begin "$artifacts" session-end-question.png
rm -f "$artifacts/session-end-report.png" "$artifacts/session-end-over-report.png" "$artifacts/session-end-settings-box.png"
e2e_logs=("$e2e_work/ek.log" "$e2e_work/viewer.log")

e2e_copy_tree "$tree"
e2e_start_display
document="$e2e_work/EK/System/Esempi/Rettangolo-300x500.EK"
ini="$e2e_work/home/.config/Lorvane Software/EK.ini"
temp_files() { find "$e2e_work/tmp" -mindepth 1 | wc -l; }
cp "$document" "$e2e_work/original.EK"

# EK started on the example, its window framed.
start_example() {
  e2e_start_example "$suppressions"
  e2e_find_windows "$caption"
  e2e_poll 10 e2e_framed "$wid" || e2e_fail "the window was not framed"
}

# Opens the menu of Alt+$1 in EK's window and presses the key $2 in it.
menu_key() {
  e2e_focus "$wid"
  xdotool key --clearmodifiers "alt+$1"
  e2e_poll 5 e2e_menu_open || e2e_fail "Alt+$1 opened no menu"
  xdotool key --clearmodifiers "$2"
}

# ---- 1. nothing changed: no question ------------------------------------------------
start_example
# The scratch file, and the lock of its run's temporary files.
[ "$(temp_files)" -eq 2 ] || e2e_fail "the temporary folder holds $(ls -A "$e2e_work/tmp"), not the scratch file and its lock"
kill -TERM "$ek"
e2e_wait_exit "$ek" "SIGTERM"
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc after SIGTERM on an unchanged document"
[ "$(temp_files)" -eq 0 ] || e2e_fail "the scratch file stays after SIGTERM: $(ls -A "$e2e_work/tmp")"
grep -qx '\[MainDOC\]' "$ini" 2>/dev/null || e2e_fail "the profile was not written at the end"
e2e_poll 5 e2e_logged "$e2e_work/viewer.log" goodbye || e2e_fail "the viewer was not told goodbye"
cmp -s "$document" "$e2e_work/original.EK" || e2e_fail "SIGTERM on an unchanged document wrote it"
echo "$e2e_name: step 1 done (SIGTERM, no question, exit 0)"

shot="$e2e_work/shot.png"
# The dark pixels (below a quarter of white) of $shot, in thousandths.
ink() { convert "$shot" -colorspace gray -threshold 25% -negate -format '%[fx:int(1000*mean)]' info:; }

# EK started on the example, its length unit changed to centimetres
# ("Lunghezza" in "Unità" > "&Unità di Misura"; "&centimetri" with Alt+C,
# Enter for OK).
start_changed() {
  start_example
  e2e_units_item l
  did=$(e2e_window 20 --onlyvisible --name '^Unità di Misura Lineare$') || e2e_fail "no length dialog"
  e2e_poll 10 e2e_framed "$did" || e2e_fail "the length dialog was not framed"
  e2e_focus "$did"
  picture() { import -window "$did" "$shot" 2>/dev/null && [ "$(convert "$shot" -format '%[fx:int(1000*standard_deviation)]' info:)" -gt 60 ]; }
  e2e_poll 10 picture || e2e_fail "the length dialog shows a blank face"
  cp "$shot" "$e2e_work/metres.png"
  xdotool key --clearmodifiers alt+c
  # The radio, the edits and the preview change with the choice; then OK.
  changed() { import -window "$did" "$shot" 2>/dev/null && ! compare -metric AE "$shot" "$e2e_work/metres.png" null: 2>/dev/null; }
  e2e_poll 10 changed || e2e_fail "Alt+C changed nothing in the length dialog"
  xdotool key Return
  e2e_poll 10 eval '! xdotool search --onlyvisible --name "^Unità di Misura Lineare\$" >/dev/null 2>&1' ||
    e2e_fail "Enter did not close the length dialog"
}

# Waits for the window $1 to be framed and painted, photographed into
# $shot; $2 names it.
wait_painted() {
  painted_window=$1
  e2e_poll 10 e2e_framed "$painted_window" || e2e_fail "$2 was not framed"
  painted() { import -window "$painted_window" "$shot" 2>/dev/null && [ "$(ink)" -gt 5 ]; }
  e2e_poll 10 painted || e2e_fail "$2 shows nothing (ink $(ink))"
}

# Waits for the question whether to save (box) and photographs it into
# $shot once it is painted; $1 says after what it is asked.
wait_question() {
  box=$(e2e_window 20 --onlyvisible --name '^EK$') || true
  [ -n "$box" ] || e2e_fail "SIGTERM $1 asked nothing"
  wait_painted "$box" "the question $1"
}

# ---- 2. a change: the question, once for two signals ---------------------------------
rm -f "$ini"
start_changed
kill -TERM "$ek"
wait_question "on a changed document"
cp "$shot" "$artifacts/session-end-question.png"
# A second SIGTERM while the question is up: the same question answers it
# (a second question stacked over it would keep EK from ending on one answer).
kill -TERM "$ek"
e2e_running "$ek" || e2e_fail "EK ended on the second SIGTERM with the question up"
# "Sì", the button with the focus.
e2e_focus "$box"
xdotool key --clearmodifiers space
e2e_wait_exit "$ek" "SIGTERM and \"Sì\""
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc after SIGTERM and \"Sì\""
! cmp -s "$document" "$e2e_work/original.EK" || e2e_fail "the document was not saved with its change"
cmp -s "$document.Backup" "$e2e_work/original.EK" || e2e_fail "the save kept no backup of the document it replaced"
[ "$(temp_files)" -eq 0 ] || e2e_fail "files stay in the temporary folder: $(ls -A "$e2e_work/tmp")"
grep -qx '\[MainDOC\]' "$ini" 2>/dev/null || e2e_fail "the profile was not written at the end"
echo "$e2e_name: step 2 done (one question for two signals, saved)"

# ---- 3. a report window open: closed, then the question ------------------------------
cp "$e2e_work/original.EK" "$document"
cp "$document" "$e2e_work/step3.EK"
start_changed
report='Visualizzazione dati'
# "&Analisi" opens with its first enabled item highlighted: "Visualizza dati".
menu_key a Return
rid=$(e2e_window 20 --onlyvisible --name "^$report\$") || e2e_fail "no window \"$report\" after \"Visualizza dati\""
wait_painted "$rid" "the report window"
cp "$shot" "$artifacts/session-end-report.png"
kill -TERM "$ek"
e2e_poll 10 eval '! xdotool search --onlyvisible --name "^$report\$" >/dev/null 2>&1' ||
  e2e_fail "SIGTERM left the report window open"
wait_question "over the report window"
# The question as it stands on the screen, where the report window was.
import -window root "$artifacts/session-end-over-report.png" 2>/dev/null ||
  e2e_fail "no picture of the screen with the question"
# "No": Tab from "Sì", the button with the focus, then space.
e2e_focus "$box"
xdotool key --clearmodifiers Tab space
e2e_wait_exit "$ek" "SIGTERM over the report window and \"No\""
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc after SIGTERM over the report window and \"No\""
cmp -s "$document" "$e2e_work/step3.EK" || e2e_fail "\"No\" wrote the document"
[ "$(temp_files)" -eq 0 ] || e2e_fail "files stay in the temporary folder: $(ls -A "$e2e_work/tmp")"
echo "$e2e_name: step 3 done (the report window closed, then the question)"

# ---- 4. the settings file cannot be written: SIGTERM, no box ----------------------------
cp "$e2e_work/original.EK" "$document"
rm -rf "$ini"
mkdir -p "$ini"
start_example
kill -TERM "$ek"
e2e_wait_exit "$ek" "SIGTERM with the settings file unwritable (a box waiting for no one?)"
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc after SIGTERM with the settings file unwritable"
grep -qxF "[Errore] $ini" "$e2e_work/ek.log" && grep -qxF "Errore in scrittura del file." "$e2e_work/ek.log" ||
  e2e_fail "the settings file that could not be written was not said on standard error"
[ "$(temp_files)" -eq 0 ] || e2e_fail "files stay in the temporary folder: $(ls -A "$e2e_work/tmp")"
echo "$e2e_name: step 4 done (SIGTERM, the unwritten settings on standard error, no box)"

# ---- 5. the settings file cannot be written: File > Esci, the box, SIGTERM -----------------
start_example
menu_key f e
box=$(e2e_window 20 --onlyvisible --name '^Errore$') || e2e_fail "File > Esci with the settings file unwritable said nothing"
wait_painted "$box" "the box of the settings file"
cp "$shot" "$artifacts/session-end-settings-box.png"
[ "$(temp_files)" -eq 0 ] || e2e_fail "the box is up before the run has cleaned up: $(ls -A "$e2e_work/tmp")"
kill -TERM "$ek"
e2e_wait_exit "$ek" "SIGTERM with the box of the settings file up"
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc after SIGTERM with the box of the settings file up"
[ "$(temp_files)" -eq 0 ] || e2e_fail "files stay in the temporary folder: $(ls -A "$e2e_work/tmp")"
[ -d "$ini" ] || e2e_fail "the folder in place of the settings file is gone"
echo "$e2e_name: step 5 done (File > Esci, the box after the cleaning up, closed by SIGTERM)"

e2e_end_viewer "$viewer"
e2e_none_left
e2e_no_reports
echo "$e2e_name: passed (SIGTERM: no question on an unchanged document; one question for two signals, saved; the report window closed, then the question; the settings file unwritable: on standard error after SIGTERM, its box after File > Esci closed by SIGTERM; screenshots $artifacts/session-end-question.png, $artifacts/session-end-report.png, $artifacts/session-end-over-report.png, $artifacts/session-end-settings-box.png)"
