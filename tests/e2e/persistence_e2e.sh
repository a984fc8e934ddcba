#!/usr/bin/env bash
# Cookies and storage outlive the program: a page stores a cookie and a local-storage value, the
# user closes the window, and the next run (same home) finds both, kept in the application's
# data folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "pages_persistence" "$@"

# run_once <n>: starts the program, waits for the page's n-th store, then closes the window the
# way the user does; the program must end normally.
run_once() {
  e2e_start_app "$app"
  stored() { [ "$(grep -c '^stored=' "$work/reports")" -ge "$1" ]; }
  e2e_wait_for 60 "the page's store in run $1" stored "$1"
  window=$(xdotool search --name '^Zoraradod$' | head -n 1)
  [ -n "$window" ] || e2e_fail "no window named Zoraradod"
  # Local storage reaches the disk shortly after the write.
  sleep 1
  wmctrl -i -c "$window"
  e2e_wait_app
  [ "$app_status" -eq 0 ] || e2e_fail "run $1 ended with status $app_status"
}

run_once 1
run_once 2
e2e_decode_reports "$work/results.log"
first='seen={"cookie":"","stored":null}'
second='seen={"cookie":"kept=cookie-value","stored":"storage-value"}'
[ "$(grep '^seen=' "$work/results.log" | head -n 1)" = "$first" ] ||
  e2e_fail "the first run did not start empty"
[ "$(grep '^seen=' "$work/results.log" | sed -n 2p)" = "$second" ] ||
  e2e_fail "the second run lost the cookie or the stored value"
[ -s "$work/home/.local/share/dav.uvarez.adida/cookies.sqlite" ] ||
  e2e_fail "no cookie file in the application's data folder"
echo "persistence e2e passed"
