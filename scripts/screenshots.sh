#!/usr/bin/env bash
# Takes a picture of each of the fifteen panels as the program draws them, on
# a virtual 1366x768 display (Xvfb), and of the start screen (the main panel
# with the start panel over it). Pictures go to OUTDIR (default build/screenshots/).
#   scripts/screenshots.sh [OUTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${QM_BUILD:-build}")
out=$(realpath -m "${1:-$build/screenshots}")
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target qm-panel-shots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
xvfb-run -a -s "-screen 0 1366x768x24" "$build/tests/qt/qm-panel-shots" "$out"
echo "pictures in $out"
