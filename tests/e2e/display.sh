# Shared by the end-to-end scripts (sourced): a display of the test's own,
# Xvfb with a small window manager that draws the window captions, and the
# helpers that wait on windows and processes.

e2e_pids=()

# The programs' logs, shown when the test fails; with the sanitizer's
# reports (e2e_sanitizer) among them.
e2e_logs=()

# Ends what the test started: SIGTERM (and SIGCONT, for a program a failed
# step left stopped), then SIGKILL for what still runs after 10 s (a program
# that asks whether to save its document on SIGTERM).
e2e_cleanup() {
  local p left
  for p in "${e2e_pids[@]}"; do kill "$p" 2>/dev/null && kill -CONT "$p" 2>/dev/null || true; done
  running_pids() {
    left=()
    for p in "${e2e_pids[@]}"; do ! e2e_running "$p" || left+=("$p"); done
    [ ${#left[@]} -eq 0 ]
  }
  e2e_poll 10 running_pids || kill -KILL "${left[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${e2e_work:-}" ] && rm -rf "$e2e_work"
}

# Begins a test: its work folder (removed at the end, after every process
# the test started was ended) and its artifact folder ($1) without the
# picture of an earlier run ($2). The viewer's socket will be $e2e_socket.
e2e_begin() {
  e2e_work=$(mktemp -d "${TMPDIR:-/tmp}/ek-e2e-XXXXXX")
  trap e2e_cleanup EXIT
  mkdir -p "$1"
  rm -f "$1/$2"
  e2e_socket="$e2e_work/run/Drafmont/YYYToCADMessage"
}

e2e_fail() {
  echo "$e2e_name: $*" >&2
  local f
  for f in "${e2e_logs[@]}" "${e2e_work:-/nonexistent}"/asan.*; do
    [ -s "$f" ] && sed "s|^|  ${f##*/}: |" "$f" >&2
  done
  exit 1
}

# The sanitizer's options for the programs of a test: leaks reported (inside
# system libraries suppressed, $1), and each report in a file of the work
# folder, since a viewer that EK starts writes to /dev/null.
e2e_sanitizer() {
  export ASAN_OPTIONS="detect_leaks=1:log_path=$e2e_work/asan"
  export LSAN_OPTIONS="suppressions=$1:print_suppressions=0"
}

# Fails when a program's sanitizer reported.
e2e_no_reports() {
  ! ls "$e2e_work"/asan.* >/dev/null 2>&1 || e2e_fail "the sanitizer reported"
}

# Polls a command for up to $1 seconds (tenths); true once it succeeds.
e2e_poll() {
  # The limit is in seconds of the clock, not in rounds: a check that itself
  # takes a second (a picture of the screen on a loaded machine) must not
  # stretch the wait tenfold.
  local deadline=$((${EPOCHREALTIME//[.,]/} + $1 * 1000000))
  shift
  while :; do
    if "$@"; then return 0; fi
    [ "${EPOCHREALTIME//[.,]/}" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Prints the first window a search finds within the given seconds (the
# arguments after them are xdotool search's); false when none appeared. The
# search is repeated rather than left to --sync: a window that goes while
# the tree is read (a menu closing) makes one search fail, not the wait.
e2e_window() {
  local seconds=$1
  shift
  local found
  first_window() {
    found=$(xdotool search "$@" 2>/dev/null | head -n1) || true
    [ -n "$found" ]
  }
  e2e_poll "$seconds" first_window "$@" || return 1
  echo "$found"
}

# The screen's size, "<width>x<height>": a test of a small screen sets it
# before it starts the display.
e2e_screen=${e2e_screen:-1280x1024}

# Starts Xvfb on a free display and twm on it; sets DISPLAY. A server that
# cannot be reached once it named its display (another test's server of the
# same number going away at that moment) is given up and another started.
e2e_start_display() {
  local attempt
  for attempt in 1 2 3; do
    if e2e_try_display; then return 0; fi
    echo "$e2e_name: display attempt $attempt: $(tail -n3 "$e2e_work/twm.log" 2>/dev/null | tr '\n' ' ')" >&2
  done
  e2e_fail "the window manager did not start: $(tail -n3 "$e2e_work/twm.log" 2>/dev/null | tr '\n' ' ')"
}

e2e_try_display() {
  local fdfile="$e2e_work/display" xvfb twm
  : >"$fdfile"
  Xvfb -displayfd 3 -screen 0 "${e2e_screen}x24" -nolisten tcp 3>"$fdfile" >"$e2e_work/xvfb.log" 2>&1 &
  xvfb=$!
  e2e_pids+=($xvfb)
  # Xvfb names its display once it has found a free one past the servers of
  # the other tests on the machine; each of them slow to answer holds the
  # search for seconds (half a minute seen on a loaded machine).
  e2e_poll 60 test -s "$fdfile" || e2e_fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$fdfile")"
  # The server's built-in fonts only: twm's defaults are not there.
  printf '%s\n' 'UsePPosition "on"' 'RandomPlacement' 'NoGrabServer' 'DecorateTransients' 'TitleFont "fixed"' \
    'MenuFont "fixed"' \
    'IconFont "fixed"' 'ResizeFont "fixed"' 'IconManagerFont "fixed"' >"$e2e_work/twmrc"
  twm -f "$e2e_work/twmrc" >"$e2e_work/twm.log" 2>&1 &
  twm=$!
  e2e_pids+=($twm)
  # twm is ready once its own windows hang from the root; it ends at once
  # when it cannot reach the server.
  wm_up() { e2e_wm_ready || { e2e_ended "$twm" && return 2; }; }
  local i rc
  for ((i = 0; i < 300; i++)); do
    rc=0
    wm_up || rc=$?
    if [ "$rc" -eq 0 ]; then
      # The pointer waits in the screen's lower right corner, where no
      # window of a test stands: the windows that appear take the keyboard
      # only when a test gives it to them (e2e_focus).
      xdotool mousemove $((${e2e_screen%x*} - 1)) $((${e2e_screen#*x} - 1))
      return 0
    fi
    [ "$rc" -eq 2 ] && break
    sleep 0.1
  done
  kill "$twm" "$xvfb" 2>/dev/null || true
  wait "$twm" "$xvfb" 2>/dev/null || true
  return 1
}

# True once the window manager framed the window: it hangs no longer from the root.
e2e_framed() { ! xdotool search --maxdepth 1 --name '' 2>/dev/null | grep -qx "$1"; }

e2e_wm_ready() { [ "$(xdotool search --maxdepth 1 --name '' 2>/dev/null | wc -l)" -gt 1 ]; }

# A copy of the program tree whose viewer pointer names the copy.
e2e_copy_tree() {
  cp -a "$1" "$e2e_work/EK"
  printf '%s\r\nDrafmont\r\n' "$e2e_work/EK" >"$e2e_work/EK/Drafmont/VexData"
  mkdir -p "$e2e_work/home" "$e2e_work/tmp" "$e2e_work/run"
  chmod 700 "$e2e_work/run"
}

# The colour of one pixel of a picture as "r,g,b".
e2e_pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

# True while the process runs.
e2e_running() { kill -0 "$1" 2>/dev/null; }
e2e_ended() { ! kill -0 "$1" 2>/dev/null; }

# True once the line stands in the file.
e2e_logged() { grep -qx -- "$2" "$1" 2>/dev/null; }

# Ends the viewer (the process $1, which is not this script's child) with
# SIGTERM; fails unless it ends within 10 s and takes its socket along.
e2e_end_viewer() {
  kill -TERM "$1" 2>/dev/null || true
  e2e_poll 10 e2e_ended "$1" || e2e_fail "the viewer still runs 10 s after SIGTERM"
  [ ! -e "$e2e_socket" ] || e2e_fail "the viewer's socket $e2e_socket was left behind"
}

# Fails when a process of the test's program tree still runs.
e2e_none_left() {
  local left
  left=$(pgrep -f "$e2e_work/EK" || true)
  [ -z "$left" ] || e2e_fail "processes left: $left"
}

# Waits up to 10 s for the process to end after the keys that end it ($2
# says which); sets e2e_rc to its exit code.
e2e_wait_exit() {
  e2e_poll 10 e2e_ended "$1" || e2e_fail "EK still runs 10 s after $2"
  set +e
  wait "$1"
  e2e_rc=$?
  set -e
}

# Starts EK of the copied tree in its examples folder with the arguments
# after the first two (none: a new document), with a fresh home and
# temporary folder, the sanitizer's options (leak suppressions $1) and the
# viewer's log in the work folder, its output into the file $2; sets ek to it.
e2e_start_ek() {
  local suppressions=$1 log=$2
  shift 2
  (
    cd "$e2e_work/EK/System/Esempi"
    e2e_sanitizer "$suppressions"
    exec env -u XDG_CONFIG_HOME HOME="$e2e_work/home" TMPDIR="$e2e_work/tmp" XDG_RUNTIME_DIR="$e2e_work/run" \
      DRAFMONT_LOG="$e2e_work/viewer.log" ../EK "$@" >"$log" 2>&1
  ) &
  ek=$!
  e2e_pids+=($ek)
}

# EK as e2e_start_ek starts it, on the example document (or on the document
# of that folder named $2), its output into ek.log of the work folder.
e2e_start_example() { e2e_start_ek "$1" "$e2e_work/ek.log" "${2:-Rettangolo-300x500.EK}"; }

# Waits up to 60 s (a start under the sanitizer on a machine that others
# load too) for EK's window of the caption ($1, wid) and the viewer's window
# "Drafmont" (vid) with its process (viewer, ended with the test).
e2e_find_windows() {
  wid=$(e2e_window 60 --name "^${1//./\\.}\$") || true
  [ -n "$wid" ] || e2e_fail "no window \"$1\" within 60 s"
  vid=$(e2e_window 60 --onlyvisible --name '^Drafmont$') || true
  [ -n "$vid" ] || e2e_fail "no window \"Drafmont\" within 60 s"
  viewer=$(xdotool getwindowpid "$vid") || e2e_fail "the window \"Drafmont\" names no process"
  e2e_pids+=($viewer)
}

# The section view's bars (colour 11, orange) in a picture ($1), in
# hundred-thousandths of its area.
e2e_bar_pixels() {
  convert "$1" -alpha off -fuzz 12% -fill white +opaque 'rgb(255,155,0)' -fill black -opaque 'rgb(255,155,0)' \
    -format '%[fx:int(100000*(1-mean))]' info:
}

# The pixels that are not white in the middle 60 % of a picture ($1), in
# ten-thousandths.
e2e_drawn_pixels() {
  convert "$1" -alpha off -gravity center -crop 60x60%+0+0 +repage -colorspace gray -threshold 97% \
    -format '%[fx:int(10000*(1-mean))]' info:
}

# Gives the keyboard to the window $1 and waits until the display says the
# window has it; fails after 10 s. The window manager gives the keyboard to
# the window under the pointer, and takes it away again for a pointer left
# over another window (the viewer's, which covers EK's upper left): so the
# pointer rests inside the window first, 4 pixels from its lower right
# corner, on the frame's margin, where no control changes its face under it.
e2e_focus() {
  local id=$1 WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || e2e_fail "no window $id to give the keyboard to"
  xdotool mousemove --window "$id" $((WIDTH - 4)) $((HEIGHT - 4))
  xdotool windowfocus "$id" 2>/dev/null || true
  has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ]; }
  e2e_poll 10 has_keyboard ||
    e2e_fail "the window \"$(xdotool getwindowname "$id" 2>/dev/null)\" did not take the keyboard (it is with $(xdotool getwindowfocus 2>/dev/null))"
}

e2e_menu_open() { [ "$(xdotool search --onlyvisible --class '^EK$' 2>/dev/null | wc -l)" -gt 1 ]; }
e2e_submenu_open() { [ "$(xdotool search --onlyvisible --class '^EK$' 2>/dev/null | wc -l)" -gt 2 ]; }
e2e_save_asked() { xdotool search --onlyvisible --name '^EK$' >/dev/null 2>&1; }

# Opens the item of the letter $1 in "Unità" > "&Unità di Misura" of EK's
# window $wid: File's menu with Alt+F, four menus to the right, "u" for the
# submenu (a third visible window of the program), then the letter.
e2e_units_item() {
  e2e_focus "$wid"
  xdotool key --clearmodifiers alt+f
  e2e_poll 5 e2e_menu_open || e2e_fail "Alt+F opened no menu"
  xdotool key Right Right Right Right u
  e2e_poll 5 e2e_submenu_open || e2e_fail "\"&Unità di Misura\" did not open"
  xdotool key "$1"
}

# Ends EK ($ek, its window $wid) with Alt+F, E, "Esci" of the File menu;
# should the document ask to be saved, the answer is "No" (Tab, space), the
# question photographed into $1 when given. Sets e2e_rc to EK's exit code.
e2e_quit() {
  e2e_focus "$wid"
  xdotool key --clearmodifiers alt+f
  e2e_poll 5 e2e_menu_open || e2e_fail "Alt+F opened no menu"
  xdotool key --clearmodifiers e
  e2e_poll 10 eval 'e2e_ended "$ek" || e2e_save_asked' || e2e_fail "EK neither ended nor asked after Alt+F, E"
  if e2e_running "$ek" && e2e_save_asked; then
    [ -z "${1:-}" ] || import -window root "$1" 2>/dev/null || true
    local box
    box=$(xdotool search --onlyvisible --name '^EK$' | head -n1) || true
    e2e_focus "$box"
    xdotool key --clearmodifiers Tab space
  fi
  e2e_wait_exit "$ek" "Alt+F, E"
}

# A picture of a window taken by ImageMagick's import is bounded in time: a
# window that closed between its search and the picture makes import wait
# for a click to choose one, holding the whole display, for ever. A window's
# picture gets a few seconds, so that the wait that takes it can try again;
# the whole screen's more, being larger.
import() {
  local limit=4
  [ "${1:-}" = -window ] && [ "${2:-}" = root ] && limit=20
  timeout "$limit" "$(type -P import)" "$@"
}

# ---- walking EK's window and its dialogs ------------------------------------------
# For the tests that drive EK by its menus and dialogs: EK's window is $wid,
# the dialog last waited for $did, pictures are taken into $shot and kept in
# $artifacts.

visible() { xdotool search --onlyvisible --class '^EK$' 2>/dev/null | sort; }
# The spread of grey of the picture (all of it, or the rectangle $1), in thousandths.
spread() {
  if [ $# -eq 0 ]; then
    convert "$shot" -colorspace gray -format '%[fx:int(1000*standard_deviation)]' info:
  else
    convert "$shot" -crop "$1" -colorspace gray -format '%[fx:int(1000*standard_deviation)]' info:
  fi
}
title() { xdotool getwindowname "$wid" 2>/dev/null; }
titled() { [ "$(title)" = "$1" ]; }

# EK's window in front, with the keyboard (the pointer in its lower right
# corner: the viewer's window, which comes forward with each drawing, covers
# the upper left).
focus_main() {
  xdotool windowraise "$wid" 2>/dev/null || true
  e2e_focus "$wid"
}

# Opens a top menu with Alt+<letter> and waits for its popup to be painted.
open_menu() {
  local before popup
  focus_main
  before=$(visible)
  xdotool key --clearmodifiers "alt+$1"
  popup=""
  newly() { popup=$(comm -13 <(echo "$before") <(visible) | head -n1); [ -n "$popup" ]; }
  # A window that has just closed may still hold the keyboard: once more.
  if ! e2e_poll 3 newly; then
    focus_main
    xdotool key --clearmodifiers "alt+$1"
    e2e_poll 5 newly || e2e_fail "Alt+$1 opened no menu"
  fi
  eval "$(xdotool getwindowgeometry --shell "$popup")"
  local area="${WIDTH}x${HEIGHT}+${X}+${Y}"
  painted_menu() { import -window root "$shot" 2>/dev/null && [ "$(spread "$area")" -gt 100 ]; }
  e2e_poll 10 painted_menu || e2e_fail "the menu of Alt+$1 stays blank"
}
# The item $2 places below the one highlighted in the menu of Alt+$1.
menu() {
  open_menu "$1"
  local i
  for ((i = 0; i < $2; i++)); do xdotool key Down; done
  xdotool key Return
}

# Waits for the window of the caption (a regular expression) to be shown,
# framed and painted, with the keyboard's focus; sets did.
dialog() {
  did=$(e2e_window 20 --onlyvisible --name "^$1\$") || true
  [ -n "$did" ] || e2e_fail "no window \"$1\" within 20 s"
  dialog_ready "$1"
}
# The same for the window did already found, of the caption $1.
dialog_ready() {
  e2e_poll 10 e2e_framed "$did" || e2e_fail "the window \"$1\" was not framed"
  painted() { import -window "$did" "$shot" 2>/dev/null && [ "$(spread)" -gt 60 ]; }
  e2e_poll 10 painted || e2e_fail "the window \"$1\" shows a blank face"
  timeout 5 xdotool windowfocus --sync "$did" 2>/dev/null || true
  focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$did" ]; }
  e2e_poll 5 focused || e2e_fail "the window \"$1\" did not take the keyboard"
}
gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
closed() { e2e_poll 10 gone "$1" || e2e_fail "the window \"$1\" stays open after $2"; }

# Keeps a picture of the dialog did (or of the screen) as $1.
keep() { import -window "${2:-$did}" "$artifacts/$1" 2>/dev/null || e2e_fail "no picture $1"; }

type_text() { xdotool type --delay 5 "$1"; }
