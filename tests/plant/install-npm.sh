#!/usr/bin/env bash
# Installs the npm Modbus TCP server that the plant link's tests run against
# into DIR (a build folder's npm/), unless it already holds what the lock file
# asks for. The source tree stays free of node_modules.
#
# usage: install-npm.sh DIR
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
cd "$1"
# npm ci empties node_modules first, so the stamp is there only after a whole install.
stamp=node_modules/.quelmara-installed
want=$(cd "$here" && sha256sum package.json package-lock.json)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then exit 0; fi
cp "$here/package.json" "$here/package-lock.json" .
# A second build folder takes the package from npm's cache.
npm ci --prefer-offline --omit=optional --no-audit --no-fund
printf '%s\n' "$want" > "$stamp"
