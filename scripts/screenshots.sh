#!/usr/bin/env bash
# Takes a picture of each of the fifteen panels as the program draws them, on
# a virtual 1366x768 display (Xvfb) with a window manager (openbox), so that
# the pictures show the title bars, of the start screen (the main panel with
# the start panel over it), of the console with a chart and the alarms up, and
# of the configuration window open over the alarms. Pictures go to OUTDIR (default
# build/screenshots/), as 256-colour PNG files.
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
# Inside the virtual display: the window manager first, the pictures once it runs.
cat > shots.sh <<'INNER'
openbox > openbox.log 2>&1 &
wm=$!
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
status=0
"$@" || status=$?
kill "$wm" 2>/dev/null || true
exit "$status"
INNER
xvfb-run -a -s "-screen 0 1366x768x24" bash shots.sh "$build/tests/qt/qm-panel-shots" "$out"
for png in "$out"/*.png; do
  convert "$png" -dither None -colors 256 "PNG8:$png"
done
echo "pictures in $out"
