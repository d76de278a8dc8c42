#!/usr/bin/env bash
# The figures of the engine's speed work: the benchmarks of the type-7 runs,
# the surface, the coefficients and the bar loop, old build against new,
# interleaved, medians of the given number of runs (default 5), on the
# machine as it is and then beside 8 spinning processes (bench/busy.sh);
# then the largest case alone at each thread count, so that its peak memory
# is its own: the medians of its time, peak memory and serial shares; last,
# the new build's benchmarks of the type-7 runs, the surface and the
# coefficients on every thread count against one thread, their repetitions
# in random order within one process, so that what else the machine does
# falls on each thread count alike (the ratio of the medians, 1 thread
# over n: below 1, slower on n threads).
# usage: bench/figures.sh OLD_BENCH_FOLDER NEW_BENCH_FOLDER [RUNS]
#   OLD_BENCH_FOLDER and NEW_BENCH_FOLDER hold domain3d_bench and
#   integration_bench of the two builds (Release, EK_BUILD_BENCH=ON; the
#   old one built with this branch's bench/ sources, so that the names match).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { echo "usage: bench/figures.sh OLD_BENCH_FOLDER NEW_BENCH_FOLDER [RUNS]" >&2; exit 2; }
old=$1 new=$2 runs=${3:-5}
type7='BM_Type7(Rectangle|RectangleWith1000Bars|ThinRingWith1000Bars)/.*'
other='BM_SurfaceFromLevels/100/1000/.*|BM_VectorCoefficients3D/1/.*'
largest=BM_Type7Ring100x1000With200Actions
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for machine in quiet busy; do
  run=()
  [ "$machine" = busy ] && run=(bench/busy.sh)
  echo "== $machine machine"
  "${run[@]}" bench/compare.sh "$old/domain3d_bench" "$new/domain3d_bench" "$type7|$other" "$runs"
  "${run[@]}" bench/compare.sh "$old/integration_bench" "$new/integration_bench" 'BM_Integrate' "$runs"
  for threads in 1 2 4 8; do
    for r in $(seq "$runs"); do
      for side in old new; do
        bin=$old
        [ "$side" = new ] && bin=$new
        "${run[@]}" "$bin/domain3d_bench" --benchmark_filter="$largest/$threads/" --benchmark_format=json \
          >"$out/$machine.$threads.$side.$r.json" 2>/dev/null
      done
    done
  done
  python3 - "$out" "$machine" "$runs" "$largest" <<'PY'
import json, statistics, sys
folder, machine, runs, name = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
keys = ("real_time", "peak_mb", "serial_share", "one_thread_share")
print(f"{name} alone, medians of {runs}: time ms, peak MB, main thread alone, at most one thread at work")
for threads in (1, 2, 4, 8):
    for side in ("old", "new"):
        values = {k: [] for k in keys}
        for r in range(1, runs + 1):
            with open(f"{folder}/{machine}.{threads}.{side}.{r}.json") as f:
                b = json.load(f)["benchmarks"][0]
            for k in keys:
                if k in b:
                    values[k].append(b[k])
        m = {k: statistics.median(v) if v else float("nan") for k, v in values.items()}
        print(f"  {threads} threads {side}: {m['real_time']:8.1f} ms {m['peak_mb']:6.1f} MB "
              f"{100 * m['serial_share']:5.1f} % {100 * m['one_thread_share']:5.1f} %")
PY
  "${run[@]}" "$new/domain3d_bench" --benchmark_filter="$type7|$other" --benchmark_format=json \
    --benchmark_repetitions="$((2 * runs + 1))" --benchmark_enable_random_interleaving=true \
    >"$out/$machine.threads.json" 2>/dev/null
  python3 - "$out/$machine.threads.json" <<'PY'
import collections, json, statistics, sys
with open(sys.argv[1]) as f:
    benchmarks = json.load(f)["benchmarks"]
times = collections.defaultdict(list)
for b in benchmarks:
    if b.get("run_type") != "iteration":
        continue
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    parts = b["run_name"].split("/")
    threads = next(i for i, p in enumerate(parts) if p.startswith("process_time")) - 1
    family = "/".join(parts[:threads])
    times[(family, int(parts[threads]))].append(b["real_time"] * scale)
n = len(next(iter(times.values()))) if times else 0
print(f"new build, each thread count against one, medians of {n} in random order")
print(f"{'benchmark':44} {'1 t ms':>9} {'2 t':>6} {'4 t':>6} {'8 t':>6}")
for family in dict.fromkeys(f for f, _ in times):
    one = statistics.median(times[(family, 1)])
    ratios = [f"{one / statistics.median(times[(family, t)]):6.2f}" if (family, t) in times else f"{'':6}"
              for t in (2, 4, 8)]
    print(f"{family:44} {one:9.4g} {' '.join(ratios)}")
PY
done
