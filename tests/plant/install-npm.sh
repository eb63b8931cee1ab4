#!/usr/bin/env bash
# Installs the npm Modbus TCP server that the plant link's tests run against,
# unless node_modules already holds what the lock file asks for.
set -euo pipefail
cd "$(dirname "$0")"
# npm ci empties node_modules first, so the stamp is there only after a whole install.
stamp=node_modules/.quelmara-installed
want=$(sha256sum package.json package-lock.json)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then exit 0; fi
npm ci --omit=optional --no-audit --no-fund
printf '%s\n' "$want" > "$stamp"
