#!/usr/bin/env bash
# Installs the npm Modbus TCP server that the plant link's tests run against.
set -euo pipefail
cd "$(dirname "$0")"
npm ci --omit=optional --no-audit --no-fund
