#!/usr/bin/env bash
# Installs what the build, the program and the tests need (Debian 12).
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y \
  cmake ninja-build g++ clang clang-format libclang-rt-14-dev pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev \
  qt6-base-dev qt6-multimedia-dev \
  libtomlplusplus-dev libmodbus-dev \
  xvfb xauth imagemagick poppler-utils \
  cups cups-client cups-bsd printer-driver-cups-pdf \
  mbpoll fonts-dejavu-core locales tzdata stress-ng
# Node.js may come from elsewhere with its own npm, which conflicts with Debian's.
if ! command -v npm > /dev/null; then
  $SUDO apt-get install -y nodejs npm
fi

# The independent Modbus TCP server that the plant link's tests talk to.
bash "$(dirname "$0")/../tests/plant/install-npm.sh"
