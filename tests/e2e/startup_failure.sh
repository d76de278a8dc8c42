#!/usr/bin/env bash
# A start-up that fails end to end: in a temporary folder so deep that the
# scratch file's path would not fit, EK shows the box "EK" naming the file,
# and once it is closed ends with exit code 1 and a line on standard error.
# Then a start on a document that is not there, which is no failed start:
# the box "Errore" names the file, and once it is closed EK shows its window
# with a new document, and ends as usual. A temporary folder that cannot be
# written is no failed start either: EK starts with the system's. And a
# runtime folder where no viewer can listen (a file) is said once, in a
# start that opens the example document and draws it.
# usage: startup_failure.sh <program tree> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_startup_failure
tree=$1
artifacts=$2
suppressions=$3
source "$(dirname "$0")/display.sh"
e2e_begin "$artifacts" startup-failure.png
rm -f "$artifacts/startup-missing-document.png" "$artifacts/startup-new-document.png" \
  "$artifacts/startup-read-only-temp.png" "$artifacts/startup-no-runtime.png"

e2e_copy_tree "$tree"
deep="$e2e_work/tmp/"
deep="$deep$(printf 'd%.0s' $(seq $((250 - ${#deep}))))"
mkdir -p "$deep"
[ ${#deep} -eq 250 ] || e2e_fail "the deep folder is ${#deep} bytes"
e2e_start_display

# Starts EK in its examples folder with the temporary folder $1, its output
# into $2 and $3, the rest of the arguments its own; sets ek to it. The
# runtime folder is $runtime, or the work folder's own; the command runs
# under the prefix $as (a command and its arguments), when set.
start_ek() {
  local temp=$1 out=$2 err=$3
  shift 3
  (
    cd "$e2e_work/EK/System/Esempi"
    e2e_sanitizer "$suppressions"
    exec ${as:-} env -u XDG_CONFIG_HOME HOME="$e2e_work/home" TMPDIR="$temp" \
      XDG_RUNTIME_DIR="${runtime:-$e2e_work/run}" DRAFMONT_LOG="$e2e_work/viewer.log" ../EK "$@" >"$out" 2>"$err"
  ) &
  ek=$!
  e2e_pids+=($ek)
}

shot="$e2e_work/shot.png"
shown() { import -window root "$shot" 2>/dev/null; }
# Waits for the box of the caption $1, photographs the screen into the
# artifact $2 and closes the box with Return.
answer_box() {
  local box
  box=$(e2e_window 60 --onlyvisible --name "^$1\$") || true
  [ -n "$box" ] || e2e_fail "no box \"$1\" within 60 s"
  e2e_poll 10 e2e_framed "$box" || e2e_fail "the box was not framed"
  e2e_poll 5 shown || e2e_fail "no screenshot"
  cp "$shot" "$artifacts/$2"
  e2e_focus "$box"
  xdotool key --clearmodifiers Return
}

# ---- 1. no scratch file: the start fails ----------------------------------------------
e2e_logs=("$e2e_work/ek.err")
start_ek "$deep" "$e2e_work/ek.out" "$e2e_work/ek.err"
answer_box EK startup-failure.png
e2e_wait_exit "$ek" "the box was closed"
[ "$e2e_rc" -eq 1 ] || e2e_fail "EK ended with $e2e_rc, not 1"
grep -qx 'EK: avvio non riuscito.' "$e2e_work/ek.err" || e2e_fail "no line on standard error"
[ -z "$(ls -A "$deep")" ] || e2e_fail "files were made in the temporary folder: $(ls -A "$deep")"
rmdir "$deep"
[ ! -e "$e2e_work/home/.config/Lorvane Software/EK.ini" ] || e2e_fail "a profile was written with nothing in it"
e2e_no_reports
e2e_none_left
echo "$e2e_name: step 1 done (exit 1)"

# ---- 2. a document of the command line that is not there: a new one -------------------
e2e_logs=("$e2e_work/ek.log" "$e2e_work/viewer.log")
start_ek "$e2e_work/tmp" "$e2e_work/ek.out" "$e2e_work/ek.log" Mancante.EK
answer_box Errore startup-missing-document.png
e2e_find_windows 'EK - Senza nome'
e2e_running "$ek" || e2e_fail "EK ended after the box"
e2e_poll 10 e2e_framed "$wid" || e2e_fail "the window was not framed"
e2e_focus "$wid"
e2e_poll 5 shown || e2e_fail "no screenshot"
cp "$shot" "$artifacts/startup-new-document.png"
e2e_quit
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc"
! grep -q 'avvio non riuscito' "$e2e_work/ek.log" || e2e_fail "EK said its start failed"
e2e_end_viewer "$viewer"
[ -z "$(find "$e2e_work/tmp" -mindepth 1)" ] || e2e_fail "files left in the temporary folder: $(ls -A "$e2e_work/tmp")"
e2e_no_reports
e2e_none_left
echo "$e2e_name: step 2 done (a new document)"

# ---- 3. a temporary folder that cannot be written: the system's -------------------------
# Read-only to EK: the superuser's program runs without its power over the
# permissions of files, as anyone else's would.
closed="$e2e_work/closed-tmp"
mkdir -p "$closed"
chmod 0555 "$closed"
as=""
[ "$(id -u)" -ne 0 ] || as="setpriv --bounding-set=-dac_override,-dac_read_search,-fowner --inh-caps=-all --"
e2e_logs=("$e2e_work/ek.err" "$e2e_work/viewer.log")
start_ek "$closed" "$e2e_work/ek.out" "$e2e_work/ek.err"
e2e_find_windows 'EK - Senza nome'
e2e_poll 10 e2e_framed "$wid" || e2e_fail "the window was not framed"
e2e_focus "$wid"
e2e_poll 5 shown || e2e_fail "no screenshot"
cp "$shot" "$artifacts/startup-read-only-temp.png"
! grep -q 'avvio non riuscito' "$e2e_work/ek.err" || e2e_fail "EK said its start failed"
e2e_quit
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc"
e2e_end_viewer "$viewer"
[ -z "$(ls -A "$closed")" ] || e2e_fail "files in the read-only folder: $(ls -A "$closed")"
chmod 0755 "$closed"
as=""
e2e_no_reports
e2e_none_left
echo "$e2e_name: step 3 done (a read-only temporary folder)"

# ---- 4. no viewer can listen: said once -------------------------------------------------
# The runtime folder is a file; the example document opened at the start
# has its drawings made, which find no viewer either.
runtime="$e2e_work/runtime-file"
echo "not a folder" >"$runtime"
e2e_logs=("$e2e_work/ek.log")
start_ek "$e2e_work/tmp" "$e2e_work/ek.out" "$e2e_work/ek.log" Rettangolo-300x500.EK
answer_box EK startup-no-runtime.png
wid=$(e2e_window 60 --name '^EK - Rettangolo-300x500\.EK$') || true
[ -n "$wid" ] || e2e_fail "no window \"EK - Rettangolo-300x500.EK\" within 60 s"
# The start is over once its window takes the keyboard: no second box came.
e2e_poll 10 e2e_framed "$wid" || e2e_fail "the window was not framed"
e2e_focus "$wid"
boxes() { xdotool search --onlyvisible --all --pid "$ek" --name '^EK$' 2>/dev/null | wc -l; }
[ "$(boxes)" -eq 0 ] || e2e_fail "a second box: the viewer's failure is said twice"
e2e_quit
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc"
runtime=""
e2e_no_reports
e2e_none_left
echo "$e2e_name: passed (exit 1, then a new document, a read-only temporary folder, the viewer's failure once;" \
  "screenshots $artifacts/startup-failure.png, startup-missing-document.png, startup-new-document.png," \
  "startup-read-only-temp.png, startup-no-runtime.png)"
