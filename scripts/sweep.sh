#!/usr/bin/env bash
# Runs the engine's sweep over N random valid sections of every family
# (default 10000) in an optimised build, its eight shards side by side, and
# prints the count of sections, refusals and failing sections, and the
# count of sections with each kind of failure.
# usage: scripts/sweep.sh [N] [parallel jobs, default 6]
# A failing section is named by its number; EK_SWEEP_ONLY=<number> with the
# same N runs it alone.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-10000}
jobs=${2:-6}
scripts/deps.sh

build=build/sweep
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEK_SANITIZE=OFF -DEK_WERROR=OFF \
  -DEK_BUILD_TESTS=ON -DEK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target engine_tests

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
for shard in 0 1 2 3 4 5 6 7; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 0.2; done
  EK_SWEEP_SECTIONS=$count "$build/tests/engine/engine_tests" \
    --gtest_filter="Shards/DomainSweep.EveryStoredResultHoldsWhateverTheSection/$shard" >"$out/$shard.txt" 2>&1 &
done
wait || true
for shard in 0 1 2 3 4 5 6 7; do
  grep -h "^sweep shard" "$out/$shard.txt" || { echo "shard $shard did not finish:"; tail -20 "$out/$shard.txt"; status=1; }
  grep -h "^section " "$out/$shard.txt" || true
done
awk '/^sweep shard/ { s += $4; r += $6; f += $(NF-2) }
     /^  sections with a failure "/ { split($0, q, "\""); kind[q[2]] += $NF }
     END { printf "sweep: %d sections, %d refused by the strain region or the solver, %d failing\n", s, r, f
           for (k in kind) printf "  sections with a failure \"%s\": %d\n", k, kind[k]
           exit f > 0 }' \
  "$out"/*.txt || status=1
exit $status
