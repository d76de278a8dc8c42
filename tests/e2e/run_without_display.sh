#!/usr/bin/env bash
# ./run.sh where there is no display: one line that says a display is
# needed, a non-zero exit code, and nothing else done (a build or an install
# would print more).
# usage: run_without_display.sh <run.sh>
set -uo pipefail
out=$(env -u DISPLAY -u WAYLAND_DISPLAY bash "$1" 2>&1)
rc=$?
fail() {
  echo "run_without_display: $*" >&2
  printf '  %s\n' "$out" >&2
  exit 1
}
[ "$rc" -ne 0 ] || fail "run.sh ended with 0"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "run.sh printed $(printf '%s\n' "$out" | wc -l) lines, not one"
grep -q 'needs a display' <<<"$out" || fail "the line does not say that a display is needed"
echo "run_without_display: passed (exit $rc: $out)"
