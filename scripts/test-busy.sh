#!/usr/bin/env bash
# Runs the whole suite as scripts/test.sh does, on a machine kept busy on purpose: one CPU-bound loop per core
# runs beside ctest, which itself runs four tests per core. No test may fail only because the machine is slow.
#   scripts/test-busy.sh [ROUNDS]    ROUNDS defaults to 2; it stops at the first round that fails
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-2}"
cores="$(nproc)"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$cores"

burners=()
stop_burners() {
  if [ ${#burners[@]} -gt 0 ]; then kill "${burners[@]}" 2>/dev/null || true; fi
}
trap stop_burners EXIT
for _ in $(seq 1 "$cores"); do
  ( while :; do :; done ) &
  burners+=("$!")
done
for round in $(seq 1 "$rounds"); do
  echo "== round $round of $rounds: ctest -j $((4 * cores)) beside $cores busy loops (load $(cut -d' ' -f1-3 /proc/loadavg))"
  start=$SECONDS
  scripts/test.sh -j "$((4 * cores))"
  echo "== round $round passed in $((SECONDS - start)) s"
done
