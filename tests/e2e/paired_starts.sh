#!/usr/bin/env bash
# Starts of EK beside other programs that read the files a start reads, on
# one home and one program tree:
#  1. another process reads the viewer's pointer file Drafmont/VexData (it
#     holds a reader's lock on it for as long as the step lasts): EK starts
#     all the same, its window with a new document (no fatal box).
#  2. another process holds the writer's lock of the pointer file for 30 s:
#     EK starts all the same, its window up while the lock is still held.
#  3. twenty starts in pairs: both programs of each pair start at the same
#     moment and show their windows; neither meets a fatal box. Each pair
#     ends (File > Esci, exit code 0) before the next starts.
#  4. a pair started with no viewer running, the viewer held at its start
#     until both programs have started one, then both viewers run at once:
#     one serves, the other leaves, and neither program keeps a child
#     <defunct>.
# The screen with the window of steps 1 and 2 and with the last pair is kept.
# usage: paired_starts.sh <program tree> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_paired_starts
tree=$1
artifacts=$2
suppressions=$3
source "$(dirname "$0")/display.sh"
e2e_begin "$artifacts" paired-starts-reader.png
rm -f "$artifacts/paired-starts-pair.png" "$artifacts/paired-starts-writer.png"
e2e_logs=("$e2e_work/viewer.log")

e2e_copy_tree "$tree"
e2e_start_display
pointer="$e2e_work/EK/Drafmont/VexData"
shot="$e2e_work/shot.png"
# The window $1 painted: its face mostly light (the view's white), no longer
# the black of a window not yet drawn.
window_painted() {
  import -window "$1" "$shot" 2>/dev/null &&
    [ "$(convert "$shot" -colorspace gray -format '%[fx:int(1000*mean)]' info:)" -gt 500 ]
}

# Starts EK number $1 with no document, its output in ek-$1.log; sets ek to it.
start_ek() {
  e2e_start_ek "$suppressions" "$e2e_work/ek-$1.log"
  e2e_logs+=("$e2e_work/ek-$1.log")
}

# Waits up to 60 s for the window of a new document of the program $1 (its
# name $2); fails at once on a box of the program (its fatal box: the start
# failed) or its end. Sets started_wid.
started() {
  local pid=$1 name=$2
  up() {
    started_wid=$(xdotool search --all --pid "$pid" --name '^EK - Senza nome$' 2>/dev/null | head -n1) || true
    [ -n "$started_wid" ] && return 0
    if xdotool search --onlyvisible --all --pid "$pid" --name '^EK$' >/dev/null 2>&1; then
      import -window root "$artifacts/paired-starts-failed.png" 2>/dev/null || true
      e2e_fail "$name shows a fatal box (paired-starts-failed.png)"
    fi
    e2e_running "$pid" || e2e_fail "$name ended at its start"
    return 1
  }
  e2e_poll 60 up || e2e_fail "no window of $2 within 60 s"
}

# Ends the program $1 of the window $2 (named $3) with File > Esci: exit
# code 0. (SIGTERM would end a program still in its start at once.)
end_ek() {
  ek=$1 wid=$2
  e2e_poll 10 e2e_framed "$wid" || e2e_fail "the window of $3 was not framed"
  e2e_quit
  [ "$e2e_rc" -eq 0 ] || e2e_fail "$3 ended with $e2e_rc"
}

# ---- 1. a start while another process reads the pointer file ------------------------
# The reader: one process that holds the lock as long as it lives.
(
  exec 9<"$pointer" >/dev/null 2>&1
  flock -s 9
  exec sleep 600
) &
reader=$!
e2e_pids+=($reader)
held() { ! flock -x -n "$pointer" true; }
e2e_poll 10 held || e2e_fail "the reader did not take the pointer file"
start_ek 0
started "$ek" "EK beside the reader"
e2e_poll 10 e2e_framed "$started_wid" || e2e_fail "the window was not framed"
e2e_focus "$started_wid"
e2e_poll 10 window_painted "$started_wid" || e2e_fail "the window beside the reader stays blank"
import -window root "$artifacts/paired-starts-reader.png" 2>/dev/null || e2e_fail "no picture of the screen"
held || e2e_fail "the reader no longer holds the pointer file"
end_ek "$ek" "$started_wid" "EK beside the reader"
kill "$reader" 2>/dev/null || true
wait "$reader" 2>/dev/null || true
echo "$e2e_name: step 1 done"

# ---- 2. a start while another process holds the writer's lock for 30 s ----------------
flock -x "$pointer" sleep 30 >/dev/null 2>&1 &
writer=$!
e2e_pids+=($writer)
held_by_writer() { ! flock -s -n "$pointer" true; }
e2e_poll 10 held_by_writer || e2e_fail "the writer did not take the pointer file"
start_ek w
started "$ek" "EK beside the writer"
held_by_writer || e2e_fail "the writer's lock was over before the window came: EK waited for it"
e2e_poll 10 e2e_framed "$started_wid" || e2e_fail "the window was not framed"
e2e_focus "$started_wid"
e2e_poll 10 window_painted "$started_wid" || e2e_fail "the window beside the writer stays blank"
import -window root "$artifacts/paired-starts-writer.png" 2>/dev/null || e2e_fail "no picture of the screen"
end_ek "$ek" "$started_wid" "EK beside the writer"
kill "$writer" 2>/dev/null || true
wait "$writer" 2>/dev/null || true
echo "$e2e_name: step 2 done"

# ---- 3. twenty starts in pairs ---------------------------------------------------------
for pair in 1 2 3 4 5 6 7 8 9 10; do
  start_ek "$pair-a"
  a=$ek
  start_ek "$pair-b"
  b=$ek
  started "$a" "the first EK of pair $pair"
  a_wid=$started_wid
  started "$b" "the second EK of pair $pair"
  b_wid=$started_wid
  [ "$pair" -lt 10 ] || {
    xdotool windowraise "$b_wid" 2>/dev/null || true
    e2e_focus "$b_wid"
    e2e_poll 10 window_painted "$b_wid" || e2e_fail "the second window of the last pair stays blank"
    import -window root "$artifacts/paired-starts-pair.png" 2>/dev/null || true
  }
  end_ek "$a" "$a_wid" "the first EK of pair $pair"
  end_ek "$b" "$b_wid" "the second EK of pair $pair"
done
echo "$e2e_name: step 3 done (20 starts in pairs)"

# The viewer the first start started, which the others found.
vid=$(e2e_window 10 --onlyvisible --name '^Drafmont$') || true
[ -n "$vid" ] || e2e_fail "no window \"Drafmont\""
viewer=$(xdotool getwindowpid "$vid") || e2e_fail "the window \"Drafmont\" names no process"
e2e_pids+=($viewer)
e2e_end_viewer "$viewer"

# ---- 4. a pair that starts two viewers ---------------------------------------------------
# The viewer program of the tree is a stand-in that holds each viewer (for
# at most 20 s) until two were started, so that both programs find no viewer
# answering and start one each; then both run the viewer at the same moment:
# one serves, and the other leaves once that one answers, after its program
# has taken that one.
drafmont="$e2e_work/EK/Drafmont"
mv "$drafmont/Drafmont" "$drafmont/Drafmont.real"
cat >"$drafmont/Drafmont" <<'VIEWER'
#!/usr/bin/env bash
gate="$(dirname "$0")/started"
mkdir -p "$gate"
: >"$gate/$$"
for ((i = 0; i < 200; i++)); do
  [ "$(ls "$gate" | wc -l)" -ge 2 ] && break
  sleep 0.1
done
exec "$(dirname "$0")/Drafmont.real" "$@"
VIEWER
chmod +x "$drafmont/Drafmont"
start_ek z-a
a=$ek
start_ek z-b
b=$ek
started "$a" "the first EK of the pair with no viewer"
a_wid=$started_wid
started "$b" "the second EK of the pair with no viewer"
b_wid=$started_wid
vid=$(e2e_window 60 --onlyvisible --name '^Drafmont$') || true
[ -n "$vid" ] || e2e_fail "no window \"Drafmont\" within 60 s"
viewer=$(xdotool getwindowpid "$vid") || e2e_fail "the window \"Drafmont\" names no process"
e2e_pids+=($viewer)
[ "$(ls "$drafmont/started" | wc -l)" -eq 2 ] ||
  e2e_fail "$(ls "$drafmont/started" | wc -l) viewers were started, not one by each program"
# Each program's children: the viewer that answers, or none; the other
# viewer, once it has left, reaped.
children() { ps -o pid=,stat= --ppid "$1" 2>/dev/null; }
only_the_viewer() {
  local p
  for p in "$a" "$b"; do
    [ -z "$(children "$p" | awk -v v="$viewer" '$1 != v')" ] || return 1
  done
}
e2e_poll 20 only_the_viewer ||
  e2e_fail "a child left: first EK: $(children "$a" | tr '\n' ' '); second EK: $(children "$b" | tr '\n' ' ')" \
    "(the viewer $viewer)"
end_ek "$a" "$a_wid" "the first EK of the pair with no viewer"
end_ek "$b" "$b_wid" "the second EK of the pair with no viewer"
e2e_end_viewer "$viewer"
echo "$e2e_name: step 4 done (two viewers started, no child left <defunct>)"

e2e_none_left
e2e_no_reports
echo "$e2e_name: passed (screenshots $artifacts/paired-starts-reader.png, paired-starts-writer.png, paired-starts-pair.png)"
