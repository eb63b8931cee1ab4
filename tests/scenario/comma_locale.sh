#!/usr/bin/env bash
# qm-scenario under a user's locale that writes a decimal comma.
set -u
runner="$1"
file="$2"
locales=$(mktemp -d)
trap 'rm -rf "$locales"' EXIT
if ! localedef -i de_DE -f UTF-8 "$locales/de_DE.UTF-8" >/dev/null 2>&1; then
  echo "no locale with a decimal comma can be made here: skipped"
  exit 77
fi
out=$(LOCPATH="$locales" LC_ALL=de_DE.UTF-8 "$runner" "$file") || { echo "$out"; exit 1; }
echo "$out"
