#!/usr/bin/env bash
# Control+Q, the accelerator of the menu's Quit item, ends the real program with status 0.
# (That Quit raises no exit-requested event is checked by the lifecycle unit tests: the event
# never leaves the native side.)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "" "$@"
e2e_start_app "$app"

e2e_wait_for 60 "the page to load" grep -q '^loaded=' "$work/reports"
window_id() { window=$(xdotool search --name '^Zoraradod$' | head -n 1) && [ -n "$window" ]; }
e2e_wait_for 10 "the window" window_id
xdotool windowactivate --sync "$window"
xdotool key ctrl+q
# Gone, or a zombie until it is waited for.
ended() { ! ps -o stat= -p "$app_pid" | grep -qv Z; }
e2e_wait_for 20 "the program to end" ended
e2e_wait_app
[ "$app_status" = 0 ] || e2e_fail "Quit ended the program with status $app_status"
echo "quit e2e passed"
