#!/usr/bin/env bash
# Prints through a real CUPS server with the cups-pdf queue as default printer:
# one print group must arrive as one job and one PDF holding its lines with the
# degree sign. Then, with no printer, the job must land in the spool folder;
# with the server stopped, nothing may hang and the console must say that the
# job could not be printed. The server is a private one, on its own socket, so
# that a desktop's own CUPS is left alone.
#   cups-print-test.sh QM_PRINT_JOB
set -uo pipefail
job_tool=$1
skip() {
  if [ "${CI:-}" = "true" ]; then echo "FAIL: $*"; exit 1; fi
  echo "SKIP: $*"; exit 77
}
fail() {
  echo "FAIL: $*"
  [ -f "$root/log/error_log" ] && tail -20 "$root/log/error_log"
  [ -f "$root/printed.pdf" ] && cp "$root/printed.pdf" /tmp/qm-cups-print-failed.pdf &&
    echo "the printed PDF is kept as /tmp/qm-cups-print-failed.pdf"
  exit 1
}

for tool in cupsd lpadmin lpstat lp pdftotext pdftoppm timeout; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done
[ -x /usr/lib/cups/backend/cups-pdf ] || skip "the cups-pdf backend is not installed"
[ "$(id -u)" -eq 0 ] || skip "cupsd and the cups-pdf backend must run as root"

root=$(mktemp -d /tmp/qm-cups.XXXXXX)
chmod 755 "$root"
cupsd_pid=""
cleanup() {
  [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
mkdir -p "$root"/{spool,cache,state,log,tmp,ppd,work,home}
chmod 1777 "$root"/spool "$root"/tmp "$root"/cache
cat > "$root/cupsd.conf" <<CONF
Listen $root/cups.sock
LogLevel warn
MaxLogSize 0
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
cat > "$root/cups-files.conf" <<CONF
ServerRoot $root
RequestRoot $root/spool
CacheDir $root/cache
StateDir $root/state
TempDir $root/tmp
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
Sandboxing Relaxed
CONF
export CUPS_SERVER=$root/cups.sock
export HOME=$root/home            # no user lpoptions pick another default
export QT_QPA_PLATFORM=offscreen

cupsd -f -c "$root/cupsd.conf" -s "$root/cups-files.conf" &
cupsd_pid=$!
for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.2; done
lpstat -r 2>/dev/null | grep -q "is running" || fail "the private cupsd did not start"
lpadmin -p QmPDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd || fail "lpadmin could not add the cups-pdf queue"
lpadmin -d QmPDF || fail "lpadmin could not make the queue the default"

# cups-pdf writes to the job owner's ~/PDF.
out_dir="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
mkdir -p "$out_dir"
# Every private server numbers its jobs from 1, so a PDF left there by an
# earlier run may have the new one's name: the new one is told by its time.
since="$root/since"
touch "$since"

echo "== one print group through CUPS"
cd "$root/work"
timeout 90 "$job_tool" spool reference.pdf 2> "$root/console-1" || { cat "$root/console-1"; fail "the print job tool failed"; }
grep -q "could not be printed" "$root/console-1" && { cat "$root/console-1"; fail "the job was not printed"; }
new=""
for _ in $(seq 120); do
  new=$(find "$out_dir" -maxdepth 1 -iname '*.pdf' -newer "$since" -printf '%f\n')
  [ -n "$new" ] && ! lpstat -o QmPDF 2>/dev/null | grep -q . && break
  sleep 0.5
done
[ -n "$new" ] || fail "no PDF arrived in $out_dir"
count=$(printf '%s\n' "$new" | wc -l)
[ "$count" -eq 1 ] || fail "the print group arrived as $count PDFs"
jobs=$(lpstat -W completed -o QmPDF | wc -l)
[ "$jobs" -eq 1 ] || fail "the print group arrived as $jobs jobs"
pdf="$root/printed.pdf"
mv "$out_dir/$new" "$pdf"
[ -z "$(ls -A spool 2>/dev/null)" ] || fail "a job that CUPS took is still in the spool folder"
# The job's own page holds the lines; cups-pdf re-distils the font, and
# where the text can no longer be extracted the printed page must look the same.
has_lines() {  # blanks compared as one: text extraction merges runs of them
  local text line
  text=$(printf '%s\n' "$1" | tr -s ' ')
  for line in "******* Name of the Packer *******" "Sat Jan  5 09:03:07 2008" "S01 152.3 °F   S03 148.0 °F"; do
    printf '%s\n' "$text" | grep -qF -- "$(printf '%s' "$line" | tr -s ' ')" || return 1
  done
}
has_lines "$(pdftotext -layout reference.pdf - 2>/dev/null)" || fail "the job's page lacks its lines"
if has_lines "$(pdftotext -layout "$pdf" - 2>/dev/null)"; then
  echo "the printed PDF holds the group's lines, the degree sign included"
else
  pdftoppm -r 100 -gray -singlefile reference.pdf "$root/sent" || fail "pdftoppm cannot render the job"
  pdftoppm -r 100 -gray -singlefile "$pdf" "$root/printed" 2>/dev/null || fail "pdftoppm cannot render the printed PDF"
  # Cut to the ink, brought to one size, softened against a pixel's shift:
  # the same lines differ little, other or misplaced text much more.
  convert "$root/sent.pgm" -trim +repage "$root/sent-ink.pgm"
  convert "$root/printed.pgm" -trim +repage "$root/printed-ink.pgm"
  size=$(identify -format '%wx%h' "$root/sent-ink.pgm")
  wide_sent=${size%x*}
  wide_printed=$(identify -format '%w' "$root/printed-ink.pgm")
  [ $(( wide_sent - wide_printed )) -le 3 ] && [ $(( wide_printed - wide_sent )) -le 3 ] ||
    fail "the printed lines are ${wide_printed} px wide, the job's ${wide_sent} px"
  convert "$root/sent-ink.pgm" -blur 0x2 "$root/a.pgm"
  convert "$root/printed-ink.pgm" -resize "${size}!" -blur 0x2 "$root/b.pgm"
  rmse=$(compare -metric RMSE "$root/a.pgm" "$root/b.pgm" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/')
  echo "rendered pages compared: RMSE $rmse"
  awk "BEGIN { exit !($rmse < 0.08) }" || fail "the printed page does not show the job's lines"
  echo "the printed page shows the group's lines (its font leaves no text to extract)"
fi

echo "== no printer: the job stays in the spool folder"
lpadmin -x QmPDF || fail "lpadmin could not remove the queue"
rm -rf spool
timeout 90 "$job_tool" spool 2> "$root/console-2" || { cat "$root/console-2"; fail "the print job tool failed with no printer"; }
cat "$root/console-2"
grep -q "could not be printed" "$root/console-2" || fail "the console did not say that the job could not be printed"
spooled=$(ls -1 spool/*.pdf 2>/dev/null | wc -l)
[ "$spooled" -eq 1 ] || fail "expected one PDF in the spool folder, found $spooled"
grep -qF "$(realpath spool/*.pdf)" "$root/console-2" || fail "the console did not say where the job is"

echo "== the server stopped: nothing hangs"
lpadmin -p QmPDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd && lpadmin -d QmPDF
kill "$cupsd_pid"; wait "$cupsd_pid" 2>/dev/null; cupsd_pid=""
rm -rf spool
start=$(date +%s)
timeout 60 "$job_tool" spool 2> "$root/console-3"
status=$?
[ "$status" -ne 124 ] || fail "printing hung with the server stopped"
cat "$root/console-3"
grep -q "could not be printed" "$root/console-3" || fail "the console did not say that the job could not be printed"
[ "$(ls -1 spool/*.pdf 2>/dev/null | wc -l)" -eq 1 ] || fail "the job is not kept in the spool folder"
echo "took $(( $(date +%s) - start )) s"
echo "PASS"
