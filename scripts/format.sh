#!/usr/bin/env bash
# Formats every C++ file in src/, sim/, tests/ and bench/ in place, as
# .clang-format says, with Debian 12's clang-format (14); scripts/check_format.sh
# is the check that CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/format-files.sh
mapfile -d '' files < <(format_files)
"$clang_format" --style=file -i "${files[@]}"
