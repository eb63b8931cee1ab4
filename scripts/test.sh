#!/usr/bin/env bash
# Sets up, builds and runs every test. QM_SANITIZE=1 builds with ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${QM_SKIP_SETUP:-0}" != "1" ]; then bash scripts/setup.sh; fi
build=build
flags=()
if [ "${QM_SANITIZE:-0}" = "1" ]; then
  build=build-asan
  flags+=(-DQM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
cmake -S . -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build"
bash tests/plant/install-npm.sh "$build/npm"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
