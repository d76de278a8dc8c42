#!/usr/bin/env bash
# A document named outside Windows-1252 end to end: in the examples folder
# of a copy of the program tree the example document is "Σεξ文.EK" and
# another document lies beside it as "????.EK". EK started on "Σεξ文.EK"
# shows that name in its caption (photographed); Ctrl+S replaces that file
# (its old bytes kept as its backup); "Sa&lva con nome..." with "Ωmega.EK"
# typed into the dialog writes "Ωmega.EK" and captions the window so; a
# second EK opens "Σεξ文.EK" again from the second entry of the recent-file
# list. "????.EK" stays the same file, byte for byte, and no "?mega.EK" is
# made. Before that, a run started on "R&S<tab>1.EK " (an '&', a tab, a
# blank at the end; "R&S<tab>1.EK" lies beside it) leaves it in the list:
# its entry shows the name whole (photographed with the menu) and opens
# exactly that file.
# usage: file_names.sh <program tree> <other document> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_file_names
tree=$1
other=$2
artifacts=$3
suppressions=$4
# xdotool reads and types the names in the locale's encoding.
export LC_ALL=C.UTF-8
greek='Σεξ文.EK'
omega='Ωmega.EK'
odd=$'R&S\t1.EK '
source "$(dirname "$0")/display.sh"
e2e_begin "$artifacts" file-names.png
e2e_logs=("$e2e_work/ek.log" "$e2e_work/viewer.log")
shot="$e2e_work/shot.png"

e2e_copy_tree "$tree"
esempi="$e2e_work/EK/System/Esempi"
mv "$esempi/Rettangolo-300x500.EK" "$esempi/$greek"
cp "$other" "$esempi/????.EK"
cmp -s "$esempi/$greek" "$esempi/????.EK" && e2e_fail "the two documents must differ"
sum_other=$(md5sum <"$esempi/????.EK")
stat_other=$(stat -c '%i %Y' "$esempi/????.EK")
sum_greek=$(md5sum <"$esempi/$greek")
cp "$other" "$esempi/$odd"
cp "$esempi/$greek" "$esempi/${odd% }"
e2e_start_display

# 0. A name the settings file and the menu would cut enters the recent list.
e2e_start_ek "$suppressions" "$e2e_work/ek.log" "$odd"
e2e_find_windows "EK - $odd"
e2e_quit
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc"
e2e_end_viewer "$viewer"

# 1. The command line: the caption names the file by its letters.
e2e_start_ek "$suppressions" "$e2e_work/ek.log" "$greek"
e2e_find_windows "EK - $greek"
e2e_poll 10 e2e_framed "$wid" || e2e_fail "the window was not framed"
painted() { import -window root "$shot" 2>/dev/null && [ "$(spread)" -gt 20 ]; }
focus_main
e2e_poll 10 painted || e2e_fail "the screen stays blank"
cp "$shot" "$artifacts/file-names.png"

# 2. Ctrl+S: the file of that name is replaced, its old bytes its backup.
focus_main
xdotool key --clearmodifiers ctrl+s
e2e_poll 20 test -f "$esempi/$greek.Backup" || e2e_fail "Ctrl+S made no \"$greek.Backup\": $(ls "$esempi")"
[ "$(md5sum <"$esempi/$greek.Backup")" = "$sum_greek" ] || e2e_fail "the backup is not the old file"

# 3. "Sa&lva con nome...": the name typed is the file written.
open_menu f
xdotool key --clearmodifiers l
dialog 'Salva con nome'
xdotool key ctrl+a
# The Greek capital through its key symbol (the keyboard's map has none).
xdotool key --delay 50 shift+Greek_OMEGA
type_text "${omega#Ω}"
keep file-names-save-as.png
xdotool key Return
closed 'Salva con nome' 'Return'
e2e_poll 20 test -f "$esempi/$omega" || e2e_fail "no \"$omega\" after Salva con nome: $(ls "$esempi")"
e2e_poll 10 titled "EK - $omega" || e2e_fail "the caption is \"$(title)\" after Salva con nome"
import -window root "$shot" 2>/dev/null && cp "$shot" "$artifacts/file-names-omega.png"
e2e_quit
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc"
e2e_end_viewer "$viewer"

ini="$e2e_work/home/.config/Lorvane Software/EK.ini"
grep -qxF "File1=$esempi/$omega" "$ini" || e2e_fail "the recent list: $(cat "$ini")"
grep -qxF "File2=$esempi/$greek" "$ini" || e2e_fail "the recent list: $(cat "$ini")"
grep -qxF "File3=\"$esempi/R&S\\t1.EK \"" "$ini" || e2e_fail "the recent list: $(cat "$ini")"

# 4. A new start, the second recent entry ("&2"): "Σεξ文.EK" again.
e2e_start_ek "$suppressions" "$e2e_work/ek.log"
e2e_find_windows 'EK - Senza nome'
open_menu f
# The menu as painted, its recent entries drawn by the program itself (the
# window manager of this display draws titles in a font without Greek).
cp "$shot" "$artifacts/file-names-recent-menu.png"
xdotool key --clearmodifiers 2
e2e_poll 20 titled "EK - $greek" || e2e_fail "the caption is \"$(title)\" after the recent entry"
import -window root "$shot" 2>/dev/null && cp "$shot" "$artifacts/file-names-recent.png"
# The third entry ("&3"): the name with its tab and its blank, not the one beside it.
open_menu f
xdotool key --clearmodifiers 3
e2e_poll 20 titled "EK - $odd" || e2e_fail "the caption is \"$(title)\" after the third recent entry"
e2e_quit
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc"
e2e_end_viewer "$viewer"

[ "$(md5sum <"$esempi/????.EK")" = "$sum_other" ] || e2e_fail "\"????.EK\" was written"
[ "$(stat -c '%i %Y' "$esempi/????.EK")" = "$stat_other" ] || e2e_fail "\"????.EK\" was replaced"
[ ! -e "$esempi/????.EK.Backup" ] || e2e_fail "\"????.EK\" got a backup"
[ ! -e "$esempi/?mega.EK" ] || e2e_fail "\"?mega.EK\" was made"
e2e_none_left
e2e_no_reports
echo "$e2e_name: passed (\"$greek\" opened, saved, saved as \"$omega\", reopened from the recent list, as \"R&S<tab>1.EK \" was; \"????.EK\" untouched; screenshots $artifacts/file-names*.png)"
