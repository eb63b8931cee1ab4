#!/usr/bin/env bash
# Builds and runs every benchmark, then prints a summary: the control tick, the
# one-second timers (SECONDS of real time, 120 by default) on an idle machine
# and on one loaded by stress-ng, a step of the wall clock each way, the CPU
# time with six charts plotting, and memory after a simulated hour and day.
# Targets are reported, never enforced: a slow machine fails nothing.
# Takes about 25 minutes. The programs' own messages go to build/bench.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-120}"
cmake -S . -B build -G Ninja > /dev/null
cmake --build build --target qm-bench-control qm-bench-timers qm-bench-cpu qm-bench-memory
export QT_QPA_PLATFORM=offscreen
log=build/bench.log
: > "$log"
summary=()

run() {  # LABEL COMMAND...: runs it, shows and keeps its last line
  local label="$1" line
  shift
  echo "== $label"
  line="$("$@" 2>> "$log" | tail -n 1)"
  echo "$line"
  summary+=("$label: ${line#*: }")
}

run "control tick" bash -c 'build/bench/qm-bench-control --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true | grep _median'
run "timers, idle" build/bench/qm-bench-timers "$seconds"
if command -v stress-ng > /dev/null; then
  stress-ng --cpu "$(nproc)" --timeout "$((seconds + 120))s" --quiet &
  stress=$!
  sleep 2
  run "timers, loaded (stress-ng --cpu $(nproc))" build/bench/qm-bench-timers "$seconds"
  kill "$stress"
  wait "$stress" || true
else
  echo "stress-ng is missing (scripts/setup.sh installs it): the loaded timer run is skipped"
  summary+=("timers, loaded: skipped, stress-ng is missing")
fi
run "wall clock +30 s" build/bench/qm-bench-timers --step 30 20
run "wall clock -30 s" build/bench/qm-bench-timers --step -30 20
run "cpu" build/bench/qm-bench-cpu 60
run "memory" build/bench/qm-bench-memory 3600 86400

echo
echo "Summary, $(date +%F), $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores:"
printf '  %s\n' "${summary[@]}"
