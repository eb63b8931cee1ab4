#!/usr/bin/env bash
# Makes the first data files of an installation in DIR, the program's working
# directory, each only when it is missing:
#   Qmstart.txt  the start code (owner only)
#   Qmsys.txt    the control and calibration codes, stored with the offset (owner only)
#   Qmdll.txt    first settings for the plant
# New codes are drawn at random unless QM_START_CODE, QM_CONTROL_CODE or
# QM_CAL_CODE give them. Prints where the files are and the codes it made.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
dir="$1"
here="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

# The offset is the program's own constant: take it from there, not from a copy.
offset="$(sed -n 's/^inline constexpr int AccessCodeOffset = \([0-9]\{7\}\);$/\1/p' \
  "$here/app/CodeFile.h")"
if [ -z "$offset" ]; then
  echo "$0: cannot find AccessCodeOffset in $here/app/CodeFile.h" >&2
  exit 1
fi

# A random code of `digits` digits, the first not 0.
random_code() {
  local digits="$1" n
  n="$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')"
  echo $(( 10 ** (digits - 1) + n % (9 * 10 ** (digits - 1)) ))
}

valid_code() {
  [[ "$1" =~ ^[0-9]{1,8}$ ]] || { echo "$0: $2 must be a number of at most eight digits" >&2; exit 2; }
}

# Writes stdin to DIR/NAME with MODE, only if NAME is missing; the file appears
# whole or not at all. Returns 1 when the file was already there.
make_file() {
  local name="$1" mode="$2" tmp
  [ -e "$dir/$name" ] && { cat > /dev/null; return 1; }
  tmp="$(mktemp "$dir/.$name.XXXXXX")"
  cat > "$tmp"
  chmod "$mode" "$tmp"
  sync "$tmp" 2> /dev/null || true
  if ! mv -n "$tmp" "$dir/$name" || [ -e "$tmp" ]; then
    rm -f "$tmp"
    return 1
  fi
}

umask 077

start="${QM_START_CODE:-$(random_code 8)}"
control="${QM_CONTROL_CODE:-$(random_code 6)}"
calibration="${QM_CAL_CODE:-$(random_code 6)}"
valid_code "$start" QM_START_CODE
valid_code "$control" QM_CONTROL_CODE
valid_code "$calibration" QM_CAL_CODE
start=$((10#$start))
control=$((10#$control))
calibration=$((10#$calibration))

if printf '%d\n' "$start" | make_file Qmstart.txt 600; then
  echo "Start code: $start (in $dir/Qmstart.txt, readable by its owner only)"
else
  echo "Start code: kept in $dir/Qmstart.txt"
fi

# Control code first, each with the offset added, no line end.
if printf '%d %d' $((control + offset)) $((calibration + offset)) | make_file Qmsys.txt 600; then
  echo "Control code: $control, calibration code: $calibration" \
    "(in $dir/Qmsys.txt, readable by its owner only)"
else
  echo "Access codes: kept in $dir/Qmsys.txt"
fi

# Every tank: hold 150 F for 30 minutes, ramp to 160 F over 10 minutes; sample
# row every 5 minutes; low alarm 140 F, high alarm 200 F, chart line 120 F;
# PI control every second (gain 10, reset 0.1 per second, no derivative).
six() { local i; for i in 1 2 3 4 5 6; do printf ' %s' "$@"; done; }
settings="5$(six 150.0 160.0)$(six 30)$(six 10) 140.0 200.0 120.0$(six 0.0)$(six 100.0)"
settings+="$(six 1.0) 1.0$(six 10.0)$(six 0.0)$(six 0.1)"
if printf '%s' "$settings" | make_file Qmdll.txt 644; then
  echo "Settings: $dir/Qmdll.txt (first settings; change them in the configuration window)"
else
  echo "Settings: kept in $dir/Qmdll.txt"
fi
