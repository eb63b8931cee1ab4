#!/usr/bin/env bash
# Sets up, builds and runs the tank supervisor with its built-in simulated
# plant, in the working directory run/ (made on the first run, kept after).
# QM_SKIP_SETUP=1 skips installing the packages. With no display, the program
# runs on a virtual one (Xvfb) and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${QM_SKIP_SETUP:-0}" != "1" ]; then bash scripts/setup.sh; fi
cmake -S . -B build -G Ninja
cmake --build build --target quelmara
mkdir -p run
bash scripts/install-data.sh run
cd run
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ../build/quelmara "$@"
fi
echo "No display: running on a virtual display (Xvfb, 1366x768); nothing will be seen."
exec xvfb-run -a -s "-screen 0 1366x768x24" ../build/quelmara "$@"
