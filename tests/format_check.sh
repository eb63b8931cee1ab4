#!/usr/bin/env bash
# Every C++ source follows the project's .clang-format.
set -euo pipefail
cd "$1"
mapfile -t files < <(find app ui records control treatment plant tools tests bench \
  -name node_modules -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
clang-format --dry-run --Werror "${files[@]}"
echo "${#files[@]} files follow .clang-format"
