#!/usr/bin/env bash
# mbpoll (Debian's Modbus master) against quelmara-plant on loopback: the twelve
# temperatures near ambient in the input registers, and the outputs written to
# the holding registers read back.
set -euo pipefail
plant="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
if ! command -v mbpoll >/dev/null; then
  echo "SKIP: mbpoll is not installed (scripts/setup.sh installs it)"
  exit 77
fi

out="$(mktemp)"
"$plant" 127.0.0.1 0 >"$out" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -f "$out"' EXIT
for _ in $(seq 50); do grep -q serving "$out" && break; sleep 0.1; done
port="$(sed -n 's/.*:\([0-9]*\) (seed.*/\1/p' "$out")"
[ -n "$port" ] || fail "quelmara-plant did not start: $(cat "$out")"

poll() { timeout 20 mbpoll -m tcp -a 1 -0 -r 0 -o 2 -p "$port" "$@"; }
values() { sed -n 's/^\[[0-9]*\]:[[:space:]]*\(-\{0,1\}[0-9]*\)[[:space:]]*$/\1/p'; }

readings="$(poll -t 3 -c 12 -1 127.0.0.1 | values)"
[ "$(echo "$readings" | wc -l)" = 12 ] || fail "expected 12 input registers, got: $readings"
for v in $readings; do
  [ "$v" -ge 690 ] && [ "$v" -le 710 ] || fail "a temperature far from 70.0 F: $v tenths"
done

poll -t 4 127.0.0.1 1000 0 250 0 0 5 >/dev/null
outputs="$(poll -t 4 -c 6 -1 127.0.0.1 | values | tr '\n' ' ')"
[ "$outputs" = "1000 0 250 0 0 5 " ] || fail "holding registers read back as: $outputs"
echo "mbpoll read 12 temperatures and wrote 6 outputs of quelmara-plant on port $port"
