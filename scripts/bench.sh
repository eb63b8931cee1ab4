#!/usr/bin/env bash
# Builds and runs every benchmark, then prints a table of the figures with the
# baseline and ratio where there is one, the target and MET or MISSED: the
# control tick, the one-second timers (SECONDS of real time, 120 by default)
# on an idle machine and on one loaded by stress-ng, when their callbacks are
# done and when the event loop is idle again, each beside a bare precise
# timer, a step of the wall clock each way, the CPU time with six charts
# plotting (offscreen, with the chart windows closed for comparison, and under
# Xvfb with the X server's share), and memory after a simulated hour and day
# (HOUR and DAY points a chart, 3600 and 86400 by default).
# Targets are reported, never enforced: a slow machine fails nothing.
# Takes about 12 minutes with the defaults. The programs' own messages go to
# build/bench.log.
#   scripts/bench.sh [SECONDS [CPU_SECONDS [HOUR DAY]]]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-120}"
cpu_seconds="${2:-60}"
hour="${3:-3600}"
day="${4:-86400}"
cmake -S . -B build -G Ninja > /dev/null
cmake --build build --target qm-bench-control qm-bench-timers qm-bench-cpu qm-bench-memory
export QT_QPA_PLATFORM=offscreen
log=build/bench.log
: > "$log"
rows=()

run() {  # LABEL COMMAND...: runs it, shows its lines and keeps its table rows
  local label="$1" out
  shift
  echo "== $label"
  out="$("$@" 2>> "$log")" || true
  grep -v '^row: ' <<< "$out" || true
  while IFS= read -r line; do rows+=("${line#row: }"); done < <(grep '^row: ' <<< "$out")
}

control="$(build/bench/qm-bench-control --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true 2>> "$log" | grep _median || true)"
echo "== control tick"
echo "$control"
rows+=("control tick, six tanks in automatic mode (median of 5) | $(awk '{print $2, $3}' <<< "$control") | - | - | well under 1 ms | $(awk '{print ($3 == "us" || $3 == "ns") ? "MET" : "MISSED"}' <<< "$control")")

run "timers, idle" build/bench/qm-bench-timers "$seconds"
if command -v stress-ng > /dev/null; then
  stress-ng --cpu "$(nproc)" --timeout "$((seconds + 120))s" --quiet &
  stress=$!
  sleep 2
  run "timers, loaded (stress-ng --cpu $(nproc))" build/bench/qm-bench-timers --loaded "$seconds"
  kill "$stress"
  wait "$stress" || true
else
  echo "stress-ng is missing (scripts/setup.sh installs it): the loaded timer run is skipped"
  rows+=("one-second ticks, loaded | skipped: stress-ng is missing | - | - | - | MISSED")
fi
run "wall clock +30 s" build/bench/qm-bench-timers --step 30 20
run "wall clock -30 s" build/bench/qm-bench-timers --step -30 20
run "cpu, offscreen" build/bench/qm-bench-cpu "$cpu_seconds"
run "cpu, offscreen, chart windows closed" build/bench/qm-bench-cpu --hidden "$cpu_seconds"
if command -v Xvfb > /dev/null; then
  display=":$((90 + RANDOM % 100))"
  Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp 2>> "$log" &
  xvfb=$!
  sleep 2
  run "cpu, Xvfb" env QT_QPA_PLATFORM=xcb DISPLAY="$display" \
    build/bench/qm-bench-cpu --server "$xvfb" "$cpu_seconds"
  kill "$xvfb"
  wait "$xvfb" || true
else
  echo "Xvfb is missing (scripts/setup.sh installs it): the X server run is skipped"
  rows+=("CPU under Xvfb | skipped: Xvfb is missing | - | - | - | MISSED")
fi
run "memory" build/bench/qm-bench-memory "$hour" "$day"

echo
echo "Summary, $(date +%F), $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores:"
echo "| measure | figure | baseline | ratio | target | |"
echo "|---|---|---|---|---|---|"
printf '| %s |\n' "${rows[@]}"
