#!/usr/bin/env bash
# Configures and builds the program, the simulator and the tests in build/.
# TQ_WERROR=ON (as scripts/test.sh sets it) makes every compiler warning an
# error; without it the build keeps the setting it was configured with.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
werror=()
[ -n "${TQ_WERROR:-}" ] && werror=("-DTQ_WERROR=$TQ_WERROR")
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}" >/dev/null
cmake --build build --parallel "$(nproc)"
