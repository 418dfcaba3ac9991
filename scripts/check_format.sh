#!/usr/bin/env bash
# Checks that every C++ file in src/, sim/, tests/ and bench/ is formatted as
# .clang-format says, with Debian 12's clang-format (14). Changes nothing:
# each file that differs is named with its lines, and the check fails.
# scripts/format.sh applies the format.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/format-files.sh
mapfile -d '' files < <(format_files)
"$clang_format" --version
"$clang_format" --style=file --dry-run -Werror "${files[@]}"
echo "format: ${#files[@]} files as .clang-format says"
