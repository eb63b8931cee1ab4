#!/usr/bin/env bash
# qm-scenario reports each failure with its file and line, counts expectations
# and exits non-zero when any failed.
set -u
runner="$1"
file="$2"
counting="$3"
values="$4"
out=$("$runner" "$file")
rc=$?
fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
[ "$rc" -ne 0 ] || fail "exit status 0 despite failures"
grep -qF "$file:3: expected \"not the clock\", got \"\"" <<<"$out" || fail "line 3 not reported"
grep -qF "$file:4: no control NO_SUCH_CONTROL" <<<"$out" || fail "line 4 not reported"
grep -qF "$file:5: expected exit 0, got still running" <<<"$out" || fail "line 5 not reported"
grep -qF "$file:6: unknown step frobnicate" <<<"$out" || fail "line 6 not reported"
grep -qF "$file:7: cannot read the line: text without its closing quote" <<<"$out" || fail "line 7 not reported"
grep -qF "$file:9: expected 2 line(s) \"no such line\", got 0" <<<"$out" || fail "line 9 not reported"
grep -qF "$file:10: malformed step, expected: enter [codes START CONTROL CALIBRATION] [SETTINGS...]" \
  <<<"$out" || fail "line 10 not reported"
[ "$(tail -n 1 <<<"$out")" = "1 passed, 7 failed" ] || fail "wrong closing line"
out=$("$runner" "$counting")
grep -qF "$counting:9: expected cell (1, 2) \"x\"; cell (3, 2) \"y\", got cell (1, 2) \"\"; cell (3, 2) \"\"" <<<"$out" ||
  fail "a row's mismatches not reported as one"
[ "$(tail -n 1 <<<"$out")" = "2 passed, 1 failed" ] || fail "rows and charts not counted once each"
out=$("$runner" "$values")
for want in "$values:5: clock: bad date and time" "$values:6: tz: no time zone Mars/Olympus_Mons" \
  "$values:18: expected 1.2, got 1.1" "$values:19: expected 150.3000030517578, got 150.3" \
  "$values:20: expected 1.10000014, got 1.1"; do
  grep -qF "$want" <<<"$out" || fail "not reported: $want"
done
[ "$(tail -n 1 <<<"$out")" = "7 passed, 5 failed" ] || fail "float values not compared as floats"
echo "runner reports: ok"
