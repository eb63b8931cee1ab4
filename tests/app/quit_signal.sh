#!/usr/bin/env bash
# The real program, offscreen, ends on SIGTERM by the road of End_Program: the
# row written since the start is saved as a table image before it ends.
set -u
program="$1"
plugins="$2"
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/out.txt" "$work/err.txt"; exit 1; }
cd "$work" || exit 1

QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" \
  QT_QPA_GENERIC_PLUGINS=qmoperator:MAINPANEL_READSWITCH "$program" >out.txt 2>err.txt &
pid=$!
for _ in $(seq 200); do
  grep -q "clicked MAINPANEL_READSWITCH" out.txt && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before the click"
  sleep 0.1
done
grep -q "clicked MAINPANEL_READSWITCH" out.txt || fail "the readings switch was never clicked"
images=("c:/Respaldo de Tratamientos/"*.bmp)
[ ! -e "${images[0]}" ] || fail "an image before the end: ${images[*]}"

kill -TERM "$pid"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
images=("c:/Respaldo de Tratamientos/"*.bmp)
[ "${#images[@]}" -eq 1 ] && [ -s "${images[0]}" ] || fail "expected one image, got: ${images[*]}"
[ "$(head -c 2 "${images[0]}")" = "BM" ] || fail "${images[0]} is not a BMP"
echo "quit on SIGTERM: ok (${images[0]})"
