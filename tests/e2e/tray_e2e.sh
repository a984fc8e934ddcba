#!/usr/bin/env bash
# A tray icon the page makes registers with the status area on the session bus (a stand-in
# watcher, given as the fifth argument), which activates it as a left click does; the page gets
# the Click event objects of that click.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "pages_tray" "$@"
watcher=$5
"$watcher" >"$work/watcher.log" 2>&1 &
pids+=($!)
e2e_wait_for 10 "the status area" grep -q '^watching' "$work/watcher.log"
e2e_start_app "$app"

e2e_wait_for 60 "the page" grep -q '^ready=' "$work/reports"
e2e_wait_for 20 "the icon to register" grep -q '^registered ' "$work/watcher.log"
grep -q '^id e2e-tray$' "$work/watcher.log" || e2e_fail "the item does not carry the page's id"
e2e_wait_for 20 "the activation" grep -q '^activated' "$work/watcher.log"
results() { e2e_decode_reports "$work/results.log"; }
click() {
  results && grep -qF "event={\"type\":\"Click\",\"id\":\"e2e-tray\",\"position\":{\"x\":12,\"y\":34},\"rect\":{\"position\":{\"x\":12,\"y\":34},\"size\":{\"width\":0,\"height\":0}},\"button\":\"Left\",\"buttonState\":\"$1\"}" "$work/results.log"
}
e2e_wait_for 10 "the click's press to reach the page" click Down
e2e_wait_for 10 "the click's release to reach the page" click Up
echo "tray e2e passed"
