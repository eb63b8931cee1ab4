#!/usr/bin/env bash
# The real program writes a row and then ends in a way it cannot stop, and the
# row still ends up in exactly one whole table image:
#   kill     SIGKILL; the next start writes the image from the journal
#   display  its X server dies; the program saves the table before it ends
set -u
mode="$1"
program="$2"
plugins="$3"
source "$(dirname "${BASH_SOURCE[0]}")/program.sh"
folder="c:/Respaldo de Tratamientos"

# Exactly one image, a BMP whose header gives the file's own size.
one_whole_image() {
  local images=("$folder"/*)
  [ "${#images[@]}" -eq 1 ] && [ -f "${images[0]}" ] || fail "expected one image, got: ${images[*]}"
  [ "$(head -c 2 "${images[0]}")" = "BM" ] || fail "${images[0]} is not a BMP"
  local size
  size=$(od -An -tu4 -j2 -N4 "${images[0]}" | tr -d ' ')
  [ "$size" -eq "$(stat -c %s "${images[0]}")" ] || fail "${images[0]} is not whole"
  echo "${images[0]}"
}

# Starts the program with the operator clicking the readings switch once: one
# sample row is written.
start_with_a_row() {
  start_with_a_click
  [ "$(grep -c '^row' Qmrows.txt)" -eq 1 ] || fail "the row is not in the journal"
  [ ! -e "$folder" ] || [ -z "$(ls -A "$folder")" ] || fail "an image before the end"
}

case "$mode" in
  kill)
    export QT_QPA_PLATFORM=offscreen
    start_with_a_row
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    pid=
    [ ! -e "$folder" ] || [ -z "$(ls -A "$folder")" ] || fail "an image after SIGKILL"
    mv err.txt killed-err.txt
    "$program" >out.txt 2>err.txt &
    pid=$!
    wait_for err.txt "Table image written late" || fail "the next start wrote no image"
    grep -q "Qmrows.txt: 1 table image (1 row) of the last run not yet written" err.txt ||
      fail "the start did not say it wrote the journal's image"
    end_with_sigterm
    ;;
  display)
    command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
    # Servers starting beside this one may take its display number first; a
    # fresh start then picks another.
    number=
    for _ in 1 2 3; do
      Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display.txt >/dev/null 2>&1 &
      xpid=$!
      for _ in $(seq 100); do
        number=$(head -n 1 display.txt 2>/dev/null | grep -E '^[0-9]+$')
        [ -n "$number" ] && break
        kill -0 "$xpid" 2>/dev/null || break
        sleep 0.1
      done
      [ -n "$number" ] && kill -0 "$xpid" 2>/dev/null && break
      kill -KILL "$xpid" 2>/dev/null
      wait "$xpid" 2>/dev/null
      xpid=
      number=
    done
    [ -n "$number" ] || fail "Xvfb did not start"
    export QT_QPA_PLATFORM=xcb DISPLAY=":$number"
    start_with_a_row
    kill -KILL "$xpid"
    wait "$xpid" 2>/dev/null
    xpid=
    for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end when its display went away"
    wait "$pid"
    pid=
    grep -q "The display was lost: the table is saved and the program ends" err.txt ||
      fail "no line says the display was lost"
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac

image=$(one_whole_image) || exit 1
[ ! -e Qmrows.txt ] || fail "the journal still holds rows: $(cat Qmrows.txt)"
echo "table survives $mode: ok ($image)"
