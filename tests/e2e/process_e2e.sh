#!/usr/bin/env bash
# Process control in the real program: the page's exit with code 3 ends it with status 0, and
# its relaunch ends it with status 0 after starting a new instance of the same executable with
# the same arguments, which then loads the page and can exit in turn.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "pages_process" "$@"
reports() { grep -c "^$1=" "$work/reports" || true; }

# Exit with code 3.
echo exit >"$site/plan.txt"
e2e_start_app "$app"
e2e_wait_for 60 "the page to ask for the exit" grep -q '^exiting=3' "$work/reports"
e2e_wait_app
[ "$app_status" = 0 ] || e2e_fail "the page's exit with code 3 ended the program with status $app_status"

# Relaunch, started with the arguments a and b.
echo relaunch >"$site/plan.txt"
mkdir -p "$work/home"
HOME="$work/home" timeout 120 "$app" a b >"$work/app-first.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
e2e_wait_for 60 "the page to ask for the relaunch" grep -q '^relaunching=' "$work/reports"
echo exit >"$site/plan.txt"
e2e_wait_app
[ "$app_status" = 0 ] || e2e_fail "the relaunch ended the program with status $app_status"

new_instance() { new_pid=$(pgrep -x -f "$app a b" | head -n 1) && [ -n "$new_pid" ]; }
e2e_wait_for 10 "the new instance with the arguments a and b" new_instance
pids+=($new_pid)
[ "$(readlink "/proc/$new_pid/exe")" = "$(readlink -f "$app")" ] || e2e_fail "the new instance runs $(readlink "/proc/$new_pid/exe")"
second_exit() { [ "$(reports exiting)" -ge 2 ]; }
e2e_wait_for 60 "the new instance's page to ask for the exit" second_exit
[ "$(reports loaded)" = 3 ] || e2e_fail "expected three page loads, got $(reports loaded)"
# Whoever adopted it may leave it a zombie for a while.
gone() { [ ! -e "/proc/$new_pid" ] || grep -q '^State:[[:space:]]*Z' "/proc/$new_pid/status" 2>/dev/null; }
e2e_wait_for 30 "the new instance to end" gone
echo "process e2e passed"
