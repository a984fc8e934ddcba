#!/usr/bin/env bash
# The product's grant runs no program: in the real window, the page's execute is refused with
# the scope's text (its matching error on standard error), spawn, stdin_write and kill by the
# permission check, and no program starts.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "pages_shell_programs" "$@"

e2e_start_app "$app"
e2e_wait_for 60 "the page's last report" grep -q '^done=' "$work/reports"
e2e_wait_app
[ "$app_status" = 0 ] || e2e_fail "the program ended with status $app_status"

e2e_decode_reports "$work/decoded"
expect() {
  grep -qxF "$1" "$work/decoded" || e2e_fail "expected the report $1, got: $(grep "^${1%%=*}=" "$work/decoded")"
}
expect 'execute={"error":"program not allowed on the configured shell scope: ls"}'
expect 'spawn={"error":"shell.spawn not allowed. Permissions associated with this command: shell:allow-spawn"}'
expect 'sidecar={"error":"sidecar not configured under `app/product_config.cpp > bundle > externalBin`: tool"}'
expect 'stdin_write={"error":"shell.stdin_write not allowed. Permissions associated with this command: shell:allow-stdin-write"}'
expect 'kill={"error":"shell.kill not allowed. Permissions associated with this command: shell:allow-kill"}'
grep -qxF 'Scoped command ls not found' "$work/app.log" || e2e_fail "no matching error on standard error: $(cat "$work/app.log")"
echo "shell programs e2e passed"
