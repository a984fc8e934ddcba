# Shared steps of the end-to-end scripts: a virtual display with a window manager, the page
# server, the program, and bounded waits for what they report.

# Runs the calling script again inside its own virtual display and session bus.
e2e_enter_display() {
  if [ "${ZORA_E2E_INSIDE:-}" != 1 ]; then
    ZORA_E2E_INSIDE=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" \
      dbus-run-session -- bash "$0" "$@"
  fi
}

e2e_setup() {
  work=$(mktemp -d)
  pids=()
  trap e2e_cleanup EXIT
  # Window-state requests (close through the window manager) need one.
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
}

e2e_cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}

e2e_fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do
    [ -f "$log" ] && { echo "--- $log" >&2; tail -n 40 "$log" >&2; }
  done
  exit 1
}

# e2e_wait_for <seconds> <description> <command...>: polls the command every 0.1 s.
e2e_wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || e2e_fail "timed out after ${seconds}s waiting for $what"
    sleep 0.1
  done
}

# e2e_start_server <server> <pages> <port>
e2e_start_server() {
  "$1" --root "$2" --port "$3" --report-file "$work/reports" --stop-after 200 \
    >"$work/server.log" 2>&1 &
  pids+=($!)
  e2e_wait_for 10 "the page server" grep -q '^listening' "$work/server.log"
  touch "$work/reports"
}

# e2e_start_origin_server <pages> <port>: serves the pages on the web app's port and on a second
# port of another origin, with slow answers and redirects (origin_server.py).
e2e_start_origin_server() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/origin_server.py" --root "$1" --port "$2" \
    --reports "$work/reports" --stop-after 200 >"$work/server.log" 2>&1 &
  pids+=($!)
  e2e_wait_for 10 "the origin server" grep -q '^listening' "$work/server.log"
  touch "$work/reports"
}

# e2e_start_app <program> [arguments...]: starts it in the background; its pid is $app_pid.
e2e_start_app() {
  # A home of its own keeps the program's files (log, cookies, storage) out of the real one;
  # every run of one script shares it.
  mkdir -p "$work/home"
  HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_CONFIG_HOME="$work/home/.config" timeout 120 "$@" >"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=($app_pid)
}

# e2e_wait_app: waits for the program to end (its timeout bounds the wait); sets $app_status.
e2e_wait_app() {
  app_status=0
  wait "$app_pid" || app_status=$?
}

# e2e_decode_reports <file>: the page's name=<url-encoded JSON> reports, written to the file as
# name=<JSON> lines.
e2e_decode_reports() {
  python3 -c '
import sys, urllib.parse
for line in open(sys.argv[1]):
    name, _, value = line.rstrip("\n").partition("=")
    print(name + "=" + urllib.parse.unquote(value))
' "$work/reports" >"$1"
}

# e2e_begin <pages> <program> <server> <default pages> <port>: the start every script shares.
# Runs the script in its own display, sets $app, $server and $port, starts the window manager
# and serves a copy of the pages (a folder beside the script, or "" for the default pages) from
# $site, where the script can put files for the page to fetch.
e2e_begin() {
  local pages=$1
  shift
  e2e_enter_display "$@"
  app=$1 server=$2 port=$4
  if [ -n "$pages" ]; then
    pages="$(cd "$(dirname "$0")" && pwd)/$pages"
  else
    pages=$3
  fi
  e2e_setup
  site="$work/site"
  cp -r "$pages" "$site"
  cp "$(dirname "${BASH_SOURCE[0]}")/plan_steps.js" "$site/"
  e2e_start_server "$server" "$site" "$port"
}

# The steps of plan_steps.js. e2e_step <step> has the page run the step and waits for its answer;
# e2e_answer <step> prints the step's last answer, as JSON.
e2e_answer() {
  e2e_decode_reports "$work/results.log"
  grep "^done-$1=" "$work/results.log" | tail -n 1 | cut -d= -f2-
}
e2e_answer_count() {
  e2e_decode_reports "$work/results.log"
  grep -c "^done-$1=" "$work/results.log" || true
}
e2e_step() {
  e2e_steps=$((${e2e_steps:-0} + 1))
  local step=$1 before
  before=$(e2e_answer_count "$step")
  echo "$e2e_steps $step" >"$site/plan.txt"
  # Runs inside e2e_wait_for, which this function calls, so it sees $step and $before.
  e2e_step_answered() { [ "$(e2e_answer_count "$step")" -gt "$before" ]; }
  e2e_wait_for 20 "the page to run $step" e2e_step_answered
}
