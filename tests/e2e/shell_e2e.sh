#!/usr/bin/env bash
# A click on a new-window https link in the real window reaches the system opener (a fake
# xdg-open first on PATH that records its arguments) and the web view stays on its page.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "pages_shell" "$@"

mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$@" >"$work/opened.tmp"
mv "$work/opened.tmp" "$work/opened"
OPENER
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
e2e_start_app "$app"

e2e_wait_for 60 "the page to load" grep -q '^loaded=' "$work/reports"
e2e_wait_for 10 "the window" xwininfo -name Zoraradod
window=$(xdotool search --name '^Zoraradod$' | head -n 1)
xdotool mousemove --window "$window" 720 450 click 1
e2e_wait_for 10 "the click" grep -q '^clicked=' "$work/reports"
e2e_wait_for 10 "the opener" test -f "$work/opened"
expected='https://ab.example/path?q=1&r=$(id)'
[ "$(cat "$work/opened")" = "$expected" ] || e2e_fail "the opener got: $(cat "$work/opened")"
grep -q '^clicked=%7B%22prevented%22%3Atrue%7D' "$work/reports" || e2e_fail "the click went on: $(grep '^clicked=' "$work/reports")"
e2e_wait_for 10 "the page to report after the click" grep -q '^after=' "$work/reports"
grep -qx "after=%22http%3A%2F%2F127.0.0.1%3A$port%2F%22" "$work/reports" || e2e_fail "the web view left its page: $(grep '^after=' "$work/reports")"
[ "$(grep -c '^loaded=' "$work/reports")" = 1 ] || e2e_fail "the page loaded again"

wmctrl -c Zoraradod
e2e_wait_app
[ "$app_status" = 0 ] || e2e_fail "closing the window ended the program with status $app_status"
echo "shell e2e passed"
