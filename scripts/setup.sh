#!/usr/bin/env bash
# Installs what the build, the program and the tests need (Debian 12): only the
# packages that are missing, so that once set up it needs neither the network
# nor root. A package manager already at work is waited for, not failed on.
set -euo pipefail

# One package a line.
packages=(
  cmake
  ninja-build
  g++
  clang
  clang-format
  clang-tidy
  libclang-rt-14-dev
  pkg-config
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  qt6-base-dev
  libxcb1-dev
  qt6-multimedia-dev
  libtomlplusplus-dev
  libmodbus-dev
  xvfb
  openbox
  xdotool
  x11-utils
  xauth
  imagemagick
  poppler-utils
  cups
  cups-client
  cups-bsd
  printer-driver-cups-pdf
  mbpoll
  fonts-dejavu-core
  locales
  tzdata
  stress-ng
)
# Node.js may come from elsewhere with its own npm, which conflicts with Debian's.
if ! command -v npm > /dev/null; then packages+=(nodejs npm); fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2> /dev/null || true)
  if [ "$status" != "installed" ]; then missing+=("$package"); fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  lock=(-o DPkg::Lock::Timeout=600)
  $SUDO apt-get "${lock[@]}" update
  $SUDO apt-get "${lock[@]}" install -y "${missing[@]}"
fi

# The independent Modbus TCP server that the plant link's tests talk to, in the
# build folder (scripts/test.sh installs it into its own build folder too).
bash "$(dirname "$0")/../tests/plant/install-npm.sh" "$(dirname "$0")/../build/npm"
