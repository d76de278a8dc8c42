#!/usr/bin/env bash
# The figures of the engine's speed work: the benchmarks of the type-7 runs,
# the surface, the coefficients and the bar loop, old build against new,
# interleaved, medians of the given number of runs (default 5), on the
# machine as it is and then beside 8 spinning processes (bench/busy.sh).
# usage: bench/figures.sh OLD_BENCH_FOLDER NEW_BENCH_FOLDER [RUNS]
#   OLD_BENCH_FOLDER and NEW_BENCH_FOLDER hold domain3d_bench and
#   integration_bench of the two builds (Release, EK_BUILD_BENCH=ON; the
#   old one built with this branch's bench/ sources, so that the names match).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { echo "usage: bench/figures.sh OLD_BENCH_FOLDER NEW_BENCH_FOLDER [RUNS]" >&2; exit 2; }
old=$1 new=$2 runs=${3:-5}
type7='BM_Type7(Rectangle|RectangleWith1000Bars|ThinRingWith1000Bars)/.*|BM_Type7Ring100x1000With200Actions/.*'
other='BM_SurfaceFromLevels/100/1000/.*|BM_VectorCoefficients3D/1/.*'
for machine in quiet busy; do
  run=()
  [ "$machine" = busy ] && run=(bench/busy.sh)
  echo "== $machine machine"
  "${run[@]}" bench/compare.sh "$old/domain3d_bench" "$new/domain3d_bench" "$type7|$other" "$runs"
  "${run[@]}" bench/compare.sh "$old/integration_bench" "$new/integration_bench" 'BM_Integrate' "$runs"
done
