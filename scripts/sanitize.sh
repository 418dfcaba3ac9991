#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, in build-san/) together with the fuzz targets, and runs it: every
# test, then each fuzz target for a short fixed number of inputs. Any
# sanitizer report ends its process with an error, so the run fails.
# TQ_WERROR=ON (as scripts/test.sh sets it) makes every compiler warning an
# error; without it the build keeps the setting it was configured with.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
werror=()
[ -n "${TQ_WERROR:-}" ] && werror=("-DTQ_WERROR=$TQ_WERROR")
CC=clang CXX=clang++ cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTQ_SANITIZE=ON -DTQ_FUZZ=ON "${werror[@]}" >/dev/null
cmake --build build-san --parallel "$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Leaks inside the system's font and GUI libraries are not ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
cd build-san
ctest --output-on-failure --parallel "$(nproc)" "$@"
