#!/usr/bin/env bash
# A call posted by a page is judged by the origin of the document that posted it, as committed:
# a page of another origin that starts a slow navigation to the web app, directly or through a
# slow redirect, and posts calls while its own document still runs, is refused every time, and
# the web app's own calls run once it has loaded.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
app=$1 port=$4
e2e_setup
e2e_start_origin_server "$(dirname "$0")/pages_origin" "$port"
e2e_start_app "$app"
e2e_wait_for 90 "both rounds to land" grep -q '^done=' "$work/reports"
kill "$app_pid"
e2e_wait_app

e2e_decode_reports "$work/results.log"
for mode in direct redirect; do
  grep -q "LANDED-$mode" "$work/app.log" ||
    e2e_fail "the web app's own call did not run after the $mode round"
  grep -q "^gap-refused-$mode=" "$work/results.log" ||
    e2e_fail "no call of the $mode round was answered while the remote page still ran"
  grep -q "^gap-refusal-$mode=.*not allowed on window.*URL: http://127.0.0.1:[0-9]*/remote.html" \
    "$work/results.log" || e2e_fail "the $mode round's calls were not judged as the remote page's"
done
if grep -q "SMUGGLED" "$work/app.log" || grep -q "^gap-admitted" "$work/results.log"; then
  e2e_fail "a remote page's call ran under the web app's origin: $(grep -c SMUGGLED "$work/app.log")"
fi
echo "posted origin e2e passed"
