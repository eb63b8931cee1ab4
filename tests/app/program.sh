# Sourced by the tests that run the real program ($program, with the operator
# plugin in $plugins): a folder of its own to run in, removed at the end with
# whatever still runs, and the steps they share.
work=$(mktemp -d)
pid=  # the program
xpid= # a display of the test's own
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$xpid" ] && kill -KILL "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work"/*.txt 2>/dev/null; exit 1; }
cd "$work" || exit 1

# Waits up to 20 s for a line matching $2 in the file $1: 1 when none came, 2
# when the program ended first.
wait_for() {
  for _ in $(seq 200); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 2
    sleep 0.1
  done
  return 1
}

# Starts the program with the operator clicking the readings switch once, and
# waits for the click.
start_with_a_click() {
  QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=qmoperator:MAINPANEL_READSWITCH \
    "$program" >out.txt 2>err.txt &
  pid=$!
  wait_for out.txt "clicked MAINPANEL_READSWITCH"
  case $? in
    1) fail "the readings switch was never clicked" ;;
    2) fail "the program ended before the click" ;;
  esac
}

# Ends the program with SIGTERM, which it must answer with status 0.
end_with_sigterm() {
  kill -TERM "$pid"
  wait "$pid"
  local status=$?
  pid=
  [ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
}
