#!/usr/bin/env bash
# A start-up that fails end to end: in a temporary folder so deep that the
# scratch file's path would not fit, EK shows the box "EK" naming the file,
# and once it is closed ends with exit code 1 and a line on standard error.
# usage: startup_failure.sh <program tree> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_startup_failure
tree=$1
artifacts=$2
suppressions=$3
source "$(dirname "$0")/display.sh"
e2e_begin "$artifacts" startup-failure.png

e2e_copy_tree "$tree"
deep="$e2e_work/tmp/"
deep="$deep$(printf 'd%.0s' $(seq $((250 - ${#deep}))))"
mkdir -p "$deep"
[ ${#deep} -eq 250 ] || e2e_fail "the deep folder is ${#deep} bytes"
e2e_start_display

e2e_logs=("$e2e_work/ek.err")

cd "$e2e_work/EK/System/Esempi"
(
  e2e_sanitizer "$suppressions"
  exec env -u XDG_CONFIG_HOME HOME="$e2e_work/home" TMPDIR="$deep" XDG_RUNTIME_DIR="$e2e_work/run" \
    ../EK >"$e2e_work/ek.out" 2>"$e2e_work/ek.err"
) &
ek=$!
e2e_pids+=($ek)

box=$(e2e_window 60 --onlyvisible --name '^EK$') || true
[ -n "$box" ] || e2e_fail "no box \"EK\" within 60 s"
e2e_poll 10 e2e_framed "$box" || e2e_fail "the box was not framed"
shot="$e2e_work/shot.png"
shown() { import -window root "$shot" 2>/dev/null; }
e2e_poll 5 shown || e2e_fail "no screenshot"
cp "$shot" "$artifacts/startup-failure.png"
e2e_focus "$box"
xdotool key --clearmodifiers Return
e2e_wait_exit "$ek" "the box was closed"
[ "$e2e_rc" -eq 1 ] || e2e_fail "EK ended with $e2e_rc, not 1"
grep -qx 'EK: avvio non riuscito.' "$e2e_work/ek.err" || e2e_fail "no line on standard error"
[ -z "$(find "$deep" -name '~$*.TMP')" ] || e2e_fail "a scratch file was made"
[ ! -e "$e2e_work/home/.config/Lorvane Software/EK.ini" ] || e2e_fail "a profile was written with nothing in it"
e2e_no_reports
e2e_none_left
echo "$e2e_name: passed (exit 1; screenshot $artifacts/startup-failure.png)"
