#!/usr/bin/env bash
# Checks the format (scripts/check_format.sh), builds everything with the
# compiler's warnings as errors and runs the whole test suite through CTest;
# then builds it again with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# its warnings errors too, and runs it there, with a short run of every fuzz
# target (scripts/sanitize.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/check_format.sh
TQ_WERROR=ON bash scripts/build.sh
(cd build && ctest --output-on-failure --parallel "$(nproc)" "$@")
TQ_WERROR=ON bash scripts/sanitize.sh "$@"
