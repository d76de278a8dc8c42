#!/usr/bin/env bash
# Files read at start and a second program on one home, end to end. The
# home's profile is a FIFO and the viewer's counter file VexApp holds 3 GB
# (sparse, no line): EK starts all the same on the example set for the
# static properties, with the viewer, and "Calcolo gr. statico" (Alt+A,
# Return; its report closed with Return) draws the section EK_001_SEZIONE.
# A second EK on the same home and program tree starts and calculates in
# turn, drawing EK_002_SEZIONE, which the viewer shows (photographed): the
# first program's drawing is still in place. Both end with Alt+F, E, each
# saying in a box "Errore" that its settings file cannot be written (the
# first one's photographed), closed with Return; the profile is still the
# FIFO, VexApp grew by the two runs' lines alone, and no lock file of a run
# is left.
# usage: two_instances.sh <program tree> <ek_make_examples> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_two_instances
tree=$1
examples=$2
artifacts=$3
suppressions=$4
caption='EK - Rettangolo-300x500.EK'
results='Visualizzazione risultati'
source "$(dirname "$0")/display.sh"
e2e_begin "$artifacts" two-instances.png
rm -f "$artifacts/two-instances-screen.png" "$artifacts/two-instances-settings.png"
e2e_logs=("$e2e_work/ek1.log" "$e2e_work/ek.log" "$e2e_work/viewer.log")
shot="$e2e_work/shot.png"
drawings="$e2e_work/EK/CadFiles"

e2e_copy_tree "$tree"
"$examples" --static-properties "$e2e_work/EK/System/Esempi" || e2e_fail "the example could not be written"
profile="$e2e_work/home/.config/Lorvane Software/EK.ini"
mkdir -p "${profile%/*}"
mkfifo "$profile"
counter="$e2e_work/EK/Drafmont/VexApp"
huge=$((3 << 30))
truncate -s "$huge" "$counter"
e2e_start_display

# "Calcolo gr. statico" in the program $1 of the window $2: "&Analisi"
# opens on it; its report is closed again. Then its drawing of run $3
# stands in the drawing folder, named by the request file.
calculate() {
  local pid=$1 wid=$2 run=$3 rid before
  before=$(xdotool search --onlyvisible --class '^EK$' 2>/dev/null | sort)
  e2e_focus "$wid"
  xdotool key --clearmodifiers alt+a
  opened() { [ -n "$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --class '^EK$' 2>/dev/null | sort))" ]; }
  e2e_poll 5 opened || e2e_fail "Alt+A opened no menu in EK $pid"
  xdotool key --clearmodifiers Return
  rid=$(e2e_window 30 --onlyvisible --all --pid "$pid" --name "^$results\$") || true
  [ -n "$rid" ] || e2e_fail "no window \"$results\" of EK $pid within 30 s"
  e2e_poll 10 e2e_framed "$rid" || e2e_fail "the results window was not framed"
  e2e_focus "$rid"
  xdotool key --clearmodifiers Return
  closed() { ! xdotool search --onlyvisible --all --pid "$pid" --name "^$results\$" >/dev/null 2>&1; }
  e2e_poll 10 closed || e2e_fail "Return left the results window of EK $pid open"
  e2e_poll 10 test -e "$drawings/EK_${run}_SEZIONE.TXT" || e2e_fail "no drawing EK_${run}_SEZIONE.TXT"
  named() { grep -q "^ 1=EK_${run}_SEZIONE.TXT"$'\r'"\$" "$drawings/VexShow"; }
  e2e_poll 10 named || e2e_fail "VexShow names no EK_${run}_SEZIONE.TXT"
}

# Alt+F, E of the program $ek (window $wid): the settings file, a FIFO,
# cannot take the run's settings, which the end says in one box "Errore"
# (photographed into $1 when given); Return closes it and the program ends.
quit_saying_settings() {
  local box picture=${1:-}
  e2e_focus "$wid"
  xdotool key --clearmodifiers alt+f
  e2e_poll 5 e2e_menu_open || e2e_fail "Alt+F opened no menu"
  xdotool key --clearmodifiers e
  settings_said() { xdotool search --onlyvisible --all --pid "$ek" --name '^Errore$' >/dev/null 2>&1; }
  e2e_poll 10 eval 'settings_said || e2e_save_asked' || e2e_fail "EK $ek neither asked nor said anything after Alt+F, E"
  if ! settings_said && e2e_save_asked; then
    # The document's question first (as e2e_quit answers it: not saved).
    box=$(xdotool search --onlyvisible --name '^EK$' | head -n1) || true
    e2e_focus "$box"
    xdotool key --clearmodifiers Tab space
  fi
  box=$(e2e_window 10 --onlyvisible --all --pid "$ek" --name '^Errore$') || true
  [ -n "$box" ] || e2e_fail "EK $ek did not say at its end that its settings file cannot be written"
  e2e_poll 10 e2e_framed "$box" || e2e_fail "the box of the settings file was not framed"
  if [ -n "$picture" ]; then
    shown() { import -window "$box" "$picture" 2>/dev/null; }
    e2e_poll 10 shown || e2e_fail "no picture of the box of the settings file"
  fi
  e2e_focus "$box"
  xdotool key --clearmodifiers Return
  e2e_wait_exit "$ek" "Alt+F, E and the box of the settings file"
}

# The first program, which starts the viewer.
e2e_start_example "$suppressions"
first=$ek
e2e_find_windows "$caption"
first_wid=$wid
mv "$e2e_work/ek.log" "$e2e_work/ek1.log"
e2e_poll 10 e2e_framed "$first_wid" || e2e_fail "the first window was not framed"
calculate "$first" "$first_wid" 001
[ -p "$profile" ] || e2e_fail "the profile is no longer the FIFO"

# The second program on the same home and tree: its start and its
# calculation leave the first one's drawing in place.
e2e_start_example "$suppressions"
second=$ek
second_wid=$(e2e_window 30 --all --pid "$second" --name "^${caption//./\\.}\$") || true
[ -n "$second_wid" ] || e2e_fail "no window of the second EK within 30 s"
e2e_poll 10 e2e_framed "$second_wid" || e2e_fail "the second window was not framed"
[ -e "$drawings/EK_001_SEZIONE.TXT" ] || e2e_fail "the second start removed the first program's drawing"
calculate "$second" "$second_wid" 002
[ -e "$drawings/EK_001_SEZIONE.TXT" ] || e2e_fail "the second calculation removed the first program's drawing"
e2e_poll 10 e2e_logged "$e2e_work/viewer.log" "shown 1: SEZIONE" || e2e_fail "the viewer shows no section"

xdotool windowraise "$vid" 2>/dev/null || true
painted() { import -window "$vid" "$shot" 2>/dev/null && [ "$(e2e_bar_pixels "$shot")" -gt 20 ]; }
e2e_poll 10 painted || {
  cp "$shot" "$artifacts/two-instances.png" 2>/dev/null || true
  e2e_fail "the viewer shows no section (bars $(e2e_bar_pixels "$shot") per 100000)"
}
cp "$shot" "$artifacts/two-instances.png"
import -window root "$artifacts/two-instances-screen.png" 2>/dev/null || true

# Both end; the second first, then the first.
ek=$second wid=$second_wid
quit_saying_settings
[ "$e2e_rc" -eq 0 ] || e2e_fail "the second EK ended with $e2e_rc"
ek=$first wid=$first_wid
quit_saying_settings "$artifacts/two-instances-settings.png"
[ "$e2e_rc" -eq 0 ] || e2e_fail "the first EK ended with $e2e_rc"

[ -p "$profile" ] || e2e_fail "the profile is no longer the FIFO"
size=$(stat -c %s "$counter")
[ "$size" -eq $((huge + 18)) ] || e2e_fail "VexApp holds $size bytes, not 3 GB and two lines"
[ "$(tail -c 18 "$counter" | od -An -c | tr -s ' ')" = "$(printf '\r\nEK=  1\r\nEK=  2\r\n' | od -An -c | tr -s ' ')" ] ||
  e2e_fail "VexApp ends with $(tail -c 18 "$counter" | od -An -c)"
[ -z "$(find "$drawings" -name '*.LCK')" ] || e2e_fail "lock files left: $(ls "$drawings")"

e2e_end_viewer "$viewer"
e2e_none_left
e2e_no_reports
echo "$e2e_name: passed (screenshots $artifacts/two-instances.png: bars $(e2e_bar_pixels "$shot") per 100000;" \
  "two-instances-screen.png, two-instances-settings.png)"
