#!/usr/bin/env bash
# Builds the fuzz targets of the data-file readers with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz/ and runs each
# for a bounded time. Exits non-zero when a target crashes, hangs or leaks.
# QM_FUZZ_SECONDS: seconds per target (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${QM_FUZZ_SECONDS:-30}"
root="$PWD/build-fuzz"
mkdir -p "$root"

# The chief header includes the panel constants generated from the panel file.
cmake -S . -B "$root/gen" -G Ninja > "$root/gen.log" 2>&1 || { cat "$root/gen.log"; exit 1; }
cmake --build "$root/gen" --target qm-panel-constants > "$root/gen.log" 2>&1 ||
  { cat "$root/gen.log"; exit 1; }

CXX="${QM_FUZZ_CXX:-clang++}" cmake -S tests/fuzz -B "$root/clang" -G Ninja \
  -DQM_GENERATED="$root/gen/generated"
cmake --build "$root/clang"

status=0
for target in settings_file code_file; do
  corpus="$root/corpus/$target"
  mkdir -p "$corpus" "$root/artifacts/$target"
  case "$target" in
    settings_file) seeds=tests/fuzz/corpus/settings ;;
    code_file) seeds=tests/fuzz/corpus/codes ;;
  esac
  echo "fuzz_$target: ${seconds}s"
  if ! "$root/clang/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=4096 -print_final_stats=1 -artifact_prefix="$root/artifacts/$target/" \
      "$corpus" "$seeds" > "$root/$target.log" 2>&1; then
    tail -n 40 "$root/$target.log"
    echo "fuzz_$target: FAILED (inputs in $root/artifacts/$target/)"
    status=1
  else
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "$root/$target.log" || true
    echo "fuzz_$target: no crash, hang or leak"
  fi
done
exit "$status"
