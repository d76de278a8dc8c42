#!/usr/bin/env bash
# A document whose name is not UTF-8: in the examples folder of a copy of the
# program tree the example document is "caf\xe9.EK" (Latin-1). EK started on
# that name opens it (the caption shows the byte as U+FFFD, the toolkit's
# reading of it); Ctrl+S replaces that file, its old bytes kept as its
# backup; a second EK opens it again from the first entry of the recent-file
# list. No file of the name as the caption spells it is made.
# usage: non_utf8_name.sh <program tree> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_non_utf8_name
tree=$1
artifacts=$2
suppressions=$3
export LC_ALL=C.UTF-8
latin=$(printf 'caf\351.EK')
shown=$(printf 'caf\357\277\275.EK')
source "$(dirname "$0")/display.sh"
e2e_begin "$artifacts" non-utf8-name.png
e2e_logs=("$e2e_work/ek.log" "$e2e_work/viewer.log")
shot="$e2e_work/shot.png"

e2e_copy_tree "$tree"
esempi="$e2e_work/EK/System/Esempi"
mv "$esempi/Rettangolo-300x500.EK" "$esempi/$latin"
sum=$(md5sum <"$esempi/$latin")
e2e_start_display

# 1. The command line: the file of those bytes is the document.
e2e_start_ek "$suppressions" "$e2e_work/ek.log" "$latin"
e2e_find_windows "EK - $shown"
focus_main
painted() { import -window root "$shot" 2>/dev/null && [ "$(spread)" -gt 20 ]; }
e2e_poll 10 painted || e2e_fail "the screen stays blank"
cp "$shot" "$artifacts/non-utf8-name.png"

# 2. Ctrl+S: that file is replaced, its old bytes its backup.
xdotool key --clearmodifiers ctrl+s
e2e_poll 20 test -f "$esempi/$latin.Backup" || e2e_fail "Ctrl+S made no backup of \"$latin\": $(ls "$esempi")"
[ "$(md5sum <"$esempi/$latin.Backup")" = "$sum" ] || e2e_fail "the backup is not the old file"
e2e_quit
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc"
e2e_end_viewer "$viewer"

# 3. A new start, the first recent entry ("&1"): the same file again.
e2e_start_ek "$suppressions" "$e2e_work/ek.log"
e2e_find_windows 'EK - Senza nome'
open_menu f
xdotool key --clearmodifiers 1
e2e_poll 20 titled "EK - $shown" || e2e_fail "the caption is \"$(title)\" after the recent entry"
import -window root "$shot" 2>/dev/null && cp "$shot" "$artifacts/non-utf8-name-recent.png"
e2e_quit
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc"
e2e_end_viewer "$viewer"

listed=$(cd "$esempi" && printf '%s\n' * | od -An -c | tr -s ' ')
expected=$(printf '%s\n' "$latin" "$latin.Backup" | od -An -c | tr -s ' ')
[ "$listed" = "$expected" ] || e2e_fail "the examples folder holds:$listed"
e2e_none_left
e2e_no_reports
echo "$e2e_name: passed (\"caf\\xe9.EK\" opened from the command line, saved, reopened from the recent list; screenshots $artifacts/non-utf8-name*.png)"
