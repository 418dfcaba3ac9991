#!/usr/bin/env bash
# Builds the benchmarks and prints their figures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
export QT_QPA_PLATFORM=offscreen
for b in build/bin/bench_*; do
  echo "== $(basename "$b")"
  # The history's benchmark measures PostgreSQL too, on a throwaway cluster.
  if [ "$(basename "$b")" = bench_history ] && command -v pg_virtualenv >/dev/null; then
    pg_virtualenv -t "$b"
  else
    "$b"
  fi
done
