#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) for the given time, four at a
# time, each on a working corpus in build/fuzz/corpus/<target> seeded from
# tests/fuzz/corpus/<target>. Inputs that make a target fail land in
# build/fuzz/artifacts/<target>/; once the fault is mended, copy them into
# tests/fuzz/corpus/<target>/ so that ./test.sh replays them for ever.
# At the end each target's executions and coverage (cov, ft) are listed.
#
# usage: scripts/fuzz.sh SECONDS [target...]
#        scripts/fuzz.sh seeds        writes the seed inputs of every corpus anew
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ]; then
  echo "usage: scripts/fuzz.sh SECONDS [target...] | scripts/fuzz.sh seeds" >&2
  exit 2
fi
scripts/fuzz-build.sh
bin=build/fuzz/tests/fuzz

if [ "$1" = seeds ]; then
  "$bin/ek_fuzz_seeds" tests/fuzz/corpus
  cp resources/strings.txt tests/fuzz/corpus/string_table/seed-strings.txt
  cp tests/fixtures/Rettangolo-300x500.EK tests/fuzz/corpus/document/seed-Rettangolo-300x500.EK
  echo "seeds written into tests/fuzz/corpus/"
  exit 0
fi

seconds=$1
shift
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for d in tests/fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi

mkdir -p build/fuzz/logs
run_one() {
  local t=$1 seconds=$2
  mkdir -p "build/fuzz/corpus/$t" "build/fuzz/artifacts/$t"
  "build/fuzz/tests/fuzz/ek_fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build/fuzz/artifacts/$t/" \
    "build/fuzz/corpus/$t" "tests/fuzz/corpus/$t" >"build/fuzz/logs/$t.log" 2>&1 || true
}
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -P 4 -I{} bash -c 'run_one "$@"' _ {} "$seconds"

status=0
printf '%-16s %12s %8s %8s  %s\n' target executions cov ft result
for t in "${targets[@]}"; do
  log="build/fuzz/logs/$t.log"
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(echo "$last" | grep -o 'cov: [0-9]*' | awk '{print $2}')
  ft=$(echo "$last" | grep -o 'ft: [0-9]*' | awk '{print $2}')
  found=$(find "build/fuzz/artifacts/$t" -type f | wc -l)
  result=ok
  if [ "$found" -gt 0 ] || ! grep -q 'Done [0-9]* runs' "$log"; then
    result="FAILED: $found input(s) in build/fuzz/artifacts/$t/, see $log"
    status=1
  fi
  printf '%-16s %12s %8s %8s  %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
exit $status
