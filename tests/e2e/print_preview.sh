#!/usr/bin/env bash
# The print preview end to end, on a document whose data report holds a
# table wider than the printable width at the print font: the table of a
# tendon field. File > Anteprima di stampa (Alt+F, M) and OK
# in the print selection with no part ticked: a box says that no part was
# chosen, and nothing opens. Again with "Dati" ticked: the preview opens,
# a window of its own captioned as EK's, its page printed with the report
# (dark text on white paper, the tendon table whole, in a smaller font); Esc
# closes it and the part file goes. Each window is photographed.
# usage: print_preview.sh <program tree> <document> <artifact folder> <leak suppressions>
set -euo pipefail
e2e_name=e2e_print_preview
tree=$1
document=$2
artifacts=$3
suppressions=$4
name=${document##*/}
caption="EK - $name"
source "$(dirname "$0")/display.sh"
e2e_begin "$artifacts" print-preview.png
rm -f "$artifacts/print-preview-no-part.png" "$artifacts/print-preview-zoomed.png"
e2e_logs=("$e2e_work/ek.log" "$e2e_work/viewer.log")

e2e_copy_tree "$tree"
cp "$document" "$e2e_work/EK/System/Esempi/$name"
e2e_start_display
e2e_start_example "$suppressions" "$name"
e2e_find_windows "$caption"
e2e_poll 10 e2e_framed "$wid" || e2e_fail "the window was not framed"
e2e_poll 10 e2e_framed "$vid" || e2e_fail "the viewer's window was not framed"
# The scratch file of the open document is the only file of the temporary folder.
temp_files() { find "$e2e_work/tmp" -mindepth 1 | wc -l; }
files=$(temp_files)

shot="$e2e_work/shot.png"
# The spread of grey in a window's picture ($1), in thousandths: a blank
# window has next to none, one with its texts and buttons a good deal.
spread() { convert "$1" -colorspace gray -format '%[fx:int(1000*standard_deviation)]' info:; }

# Alt+F, M: the print selection, once it is painted with the keyboard on
# "Dati"; sets sid.
open_selection() {
  e2e_focus "$wid"
  xdotool key --clearmodifiers alt+f
  e2e_poll 5 e2e_menu_open || e2e_fail "Alt+F opened no menu ($1)"
  xdotool key --clearmodifiers m
  sid=$(timeout 20 xdotool search --sync --onlyvisible --name '^SELEZIONE PER LA STAMPA$' | head -n1) || true
  [ -n "$sid" ] || e2e_fail "Alt+F, M showed no print selection ($1)"
  e2e_poll 10 e2e_framed "$sid" || e2e_fail "the print selection was not framed ($1)"
  painted() { import -window "$sid" "$shot" 2>/dev/null && [ "$(spread "$shot")" -gt 60 ]; }
  e2e_poll 10 painted || e2e_fail "the print selection stays blank ($1, spread $(spread "$shot"))"
  e2e_focus "$sid"
}

# OK with no part ticked (Tab from "Dati" past the greyed "Risultati" to OK):
# the box "EK" says so, over the program's window; Return closes it, and
# neither a preview nor a part file is left.
open_selection "no part"
xdotool key --clearmodifiers Tab space
bid=$(e2e_window 20 --onlyvisible --name '^EK$') || e2e_fail "OK with no part ticked gave no box"
e2e_poll 10 e2e_framed "$bid" || e2e_fail "the box was not framed"
box_painted() { import -window "$bid" "$shot" 2>/dev/null && [ "$(spread "$shot")" -gt 60 ]; }
e2e_poll 10 box_painted || e2e_fail "the box stays blank (spread $(spread "$shot"))"
import -window root "$artifacts/print-preview-no-part.png"
e2e_focus "$bid"
xdotool key --clearmodifiers Return
e2e_poll 10 eval '! xdotool search --onlyvisible --name "^EK\$" >/dev/null 2>&1' || e2e_fail "Return left the box open"
others() { xdotool search --onlyvisible --name "^${caption//./\\.}\$" 2>/dev/null | grep -vx "$wid" | head -n1; }
[ -z "$(others)" ] || e2e_fail "a window opened with no part chosen"
[ "$(temp_files)" -eq "$files" ] || e2e_fail "files left with no part chosen: $(ls -A "$e2e_work/tmp")"

# "Dati" ticked with the space bar, then OK: the preview, a window of its
# own captioned as EK's, holds the pages of the data report, the middle of
# its page dark print on white paper (a short report: little of it, but
# some).
open_selection "Dati"
cp "$shot" "$e2e_work/unticked.png"
xdotool key --clearmodifiers space
ticked() {
  import -window "$sid" "$shot" 2>/dev/null && ! compare -metric AE "$shot" "$e2e_work/unticked.png" null: 2>/dev/null
}
e2e_poll 10 ticked || e2e_fail "the space bar did not tick \"Dati\""
xdotool key --clearmodifiers Tab space
preview_window() { did=$(others); [ -n "$did" ]; }
e2e_poll 30 preview_window || e2e_fail "no print preview window after OK with \"Dati\" ticked"
e2e_poll 10 e2e_framed "$did" || e2e_fail "the print preview was not framed"
page="$e2e_work/page.png"
page_printed() {
  import -window "$did" "$shot" 2>/dev/null || return 1
  convert "$shot" -gravity center -crop 40x60%+0+0 +repage "$page"
  read -r dark paper < <(convert "$page" -colorspace gray \( +clone -threshold 40% -negate \
    -format '%[fx:int(10000*mean)] ' -write info: +delete \) -format '%[fx:int(100*mean)]\n' info:)
  [ "$dark" -gt 20 ] && [ "$dark" -lt 3000 ] && [ "$paper" -gt 70 ]
}
e2e_poll 20 page_printed || {
  cp "$shot" "$artifacts/print-preview.png" 2>/dev/null || true
  e2e_fail "the print preview shows no printed page (ink ${dark:-?}, paper ${paper:-?})"
}
cp "$shot" "$artifacts/print-preview.png"
[ "$(temp_files)" -eq $((files + 1)) ] || e2e_fail "the preview holds $(temp_files) temporary files, not $((files + 1))"
# Closer, for the eye: "Ingrandisci" twice (Alt+I), the page's top left.
e2e_focus "$did"
xdotool key --clearmodifiers alt+i alt+i
zoomed() { import -window "$did" "$page" 2>/dev/null && ! compare -metric AE "$page" "$shot" null: 2>/dev/null; }
e2e_poll 10 zoomed || e2e_fail "Ingrandisci did not change the preview"
cp "$page" "$artifacts/print-preview-zoomed.png"

# Esc closes the preview, and its part file goes.
xdotool key --clearmodifiers Escape
e2e_poll 10 eval '! preview_window' || e2e_fail "the print preview stays open after Esc"
e2e_poll 5 eval '[ "$(temp_files)" -eq "$files" ]' || e2e_fail "the preview's part file stays: $(ls -A "$e2e_work/tmp")"

e2e_quit "$artifacts/print-preview-quit.png"
[ "$e2e_rc" -eq 0 ] || e2e_fail "EK ended with $e2e_rc"
e2e_end_viewer "$viewer"
e2e_none_left
e2e_no_reports
echo "$e2e_name: passed (screenshots $artifacts/print-preview-no-part.png, print-preview.png, print-preview-zoomed.png)"
