#!/usr/bin/env bash
# The real program, offscreen, ends on SIGTERM by the road of End_Program: the
# row written since the start is saved as a table image before it ends.
set -u
program="$1"
plugins="$2"
source "$(dirname "${BASH_SOURCE[0]}")/program.sh"

export QT_QPA_PLATFORM=offscreen
start_with_a_click
images=("c:/Respaldo de Tratamientos/"*.bmp)
[ ! -e "${images[0]}" ] || fail "an image before the end: ${images[*]}"

end_with_sigterm
images=("c:/Respaldo de Tratamientos/"*.bmp)
[ "${#images[@]}" -eq 1 ] && [ -s "${images[0]}" ] || fail "expected one image, got: ${images[*]}"
[ "$(head -c 2 "${images[0]}")" = "BM" ] || fail "${images[0]} is not a BMP"
echo "quit on SIGTERM: ok (${images[0]})"
