#!/usr/bin/env bash
# Builds everything and runs the whole test suite through CTest; then builds
# it again with AddressSanitizer and UndefinedBehaviorSanitizer and runs it
# there, with a short run of every fuzz target (scripts/sanitize.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
(cd build && ctest --output-on-failure --parallel "$(nproc)" "$@")
bash scripts/sanitize.sh "$@"
