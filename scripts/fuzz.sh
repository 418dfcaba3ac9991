#!/usr/bin/env bash
# Runs every fuzz target long: RUNS inputs each (default one million), after
# the kept seeds. New inputs collect in build-san/fuzz-long/<target>; a crash
# leaves its input in build-san/fuzz-long/ as crash-*, to be fixed and kept
# under tests/fuzz/corpus/<target>/ as a regression case.
#   scripts/fuzz.sh [RUNS] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-1000000}"
shift || true
bash scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTQ_SANITIZE=ON -DTQ_FUZZ=ON >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//'))
fi
cmake --build build-san --parallel "$(nproc)" --target "${targets[@]}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build-san/fuzz-long
for t in "${targets[@]}"; do
  mkdir -p "build-san/fuzz-long/$t"
  echo "== $t"
  (cd build-san/fuzz-long &&
    ../bin/"$t" -runs="$runs" -max_len=4096 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      "$t" "../../tests/fuzz/corpus/$t" 2>&1 | grep -E "^Done|stat::number_of_executed_units|ERROR|SUMMARY|crash-" || true)
done
