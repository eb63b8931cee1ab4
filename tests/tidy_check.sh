#!/usr/bin/env bash
# The program's sources pass the project's .clang-tidy (the tests and benchmarks
# are left out: they double the run time). Files run in parallel, one a core.
# usage: tidy_check.sh SOURCE_DIR BUILD_DIR (with its compile_commands.json)
set -euo pipefail
source_dir="$1"
build_dir="$2"
if ! command -v run-clang-tidy > /dev/null || ! command -v clang-tidy > /dev/null; then
  echo "SKIP: clang-tidy is not installed (scripts/setup.sh installs it)"
  exit 77
fi
# The files are regular expressions over the compile database's paths. Clang's
# -Wconversion also means -Wsign-conversion, which GCC's build does not ask for.
run-clang-tidy -quiet -p "$build_dir" -j "$(nproc)" -extra-arg=-Wno-sign-conversion \
  "^(?!$build_dir/)$source_dir/(?!tests/|bench/)" > "$build_dir/clang-tidy.log" 2>&1 || {
  sed "s/\x1b\[[0-9;]*m//g" "$build_dir/clang-tidy.log" | grep -E "(warning|error):" | sort -u
  echo "clang-tidy found faults; the whole output is in $build_dir/clang-tidy.log"
  exit 1
}
echo "$(grep -c -- --use-color "$build_dir/clang-tidy.log") files pass .clang-tidy"
