#!/usr/bin/env bash
# Runs a command (a benchmark, or bench/compare.sh) beside spinning
# processes, 8 unless -n says otherwise: the busy machine of the engine's
# thread benchmarks. Each spinner ends with the command, and after an hour
# whatever happens.
# usage: bench/busy.sh [-n N] command [arguments...]
set -euo pipefail
spinners=8
if [ "${1:-}" = "-n" ]; then
  spinners=$2
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: bench/busy.sh [-n N] command [arguments...]" >&2; exit 2; }
pids=()
stop() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap stop EXIT
for _ in $(seq "$spinners"); do
  timeout 3600 sh -c 'while :; do :; done' &
  pids+=($!)
done
"$@"
