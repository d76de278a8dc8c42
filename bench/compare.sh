#!/usr/bin/env bash
# Interleaved runs of the same benchmarks of two builds, old then new, the
# given number of times (default 5), and the median wall time of each in
# both with their ratio. The runs alternate, so that what else the machine
# does falls on both alike.
# usage: bench/compare.sh OLD_BENCHMARK NEW_BENCHMARK FILTER [RUNS]
#   e.g. bench/compare.sh /tmp/ek-base/build/rel/bench/domain3d_bench \
#        build/rel/bench/domain3d_bench 'BM_Type7Rectangle/20/100/.*' 5
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: bench/compare.sh OLD NEW FILTER [RUNS]" >&2; exit 2; }
old=$1 new=$2 filter=$3 runs=${4:-5}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for r in $(seq "$runs"); do
  for side in old new; do
    bin=$old
    [ "$side" = new ] && bin=$new
    "$bin" --benchmark_filter="$filter" --benchmark_format=json >"$out/$side.$r.json" 2>/dev/null
  done
done
python3 - "$out" "$runs" <<'PY'
import json, statistics, sys
folder, runs = sys.argv[1], int(sys.argv[2])
times = {}
order = []
for side in ("old", "new"):
    for r in range(1, runs + 1):
        with open(f"{folder}/{side}.{r}.json") as f:
            for b in json.load(f)["benchmarks"]:
                name = b["name"]
                if name not in order:
                    order.append(name)
                scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
                times.setdefault(name, {}).setdefault(side, []).append(b["real_time"] * scale)
print(f"{'benchmark':72} {'old ms':>10} {'new ms':>10} {'old/new':>8}")
for name in order:
    t = times[name]
    o, n = statistics.median(t.get("old", [float("nan")])), statistics.median(t.get("new", [float("nan")]))
    print(f"{name:72} {o:10.4g} {n:10.4g} {o / n if n else float('nan'):8.2f}")
PY
