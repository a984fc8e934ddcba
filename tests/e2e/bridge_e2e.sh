#!/usr/bin/env bash
# The bridge in the real web view: the injected scripts on every document (first load, reload,
# navigation), granted and refused commands over both transports, raw bytes, argument errors, a
# wrong invoke key, the application's own scheme, and a page of another origin.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "pages_bridge" "$@"
e2e_start_app "$app"
e2e_wait_for 60 "the pages to finish" grep -q '^done=' "$work/reports"

e2e_decode_reports "$work/results"

expect() {
  local line="$1=$2"
  grep -qxF -- "$line" "$work/results" || e2e_fail "expected: $line
got: $(grep "^$1=" "$work/results" || echo '(nothing)')"
}

injected='{"isNativeApp":true,"window":"main","webview":"main","pattern":"brownfield","ipc":"object"}'
expect injected-first "$injected"
expect injected-reload "$injected"
expect injected-navigated "$injected"
expect version '{"ok":"1.0.0"}'
expect name '{"ok":"Zoraradod"}'
expect refused '{"error":"window.set_title not allowed. Permissions associated with this command: window:allow-set-title"}'
expect argument '{"error":"invalid args `paths` for command `join`: command join missing required key paths"}'
expect image '{"ok":[1,2,3,4]}'
expect raw-payload '{"error":"invalid args `paths` for command `join`: command join expected a value for key paths but the IPC call used a bytes payload"}'
expect wrong-key '{"ok":[204,""]}'
expect appcontent '{"ok":[500,"asset not found: /missing.html"]}'
expect fallback-version '{"ok":"1.0.0"}'
expect fallback-refused '{"error":"window.set_title not allowed. Permissions associated with this command: window:allow-set-title"}'
expect fallback-image '{"ok":[9,8,7,6]}'
# The scheme transport knows the caller by its Origin header.
remote="http://localhost:$port/"
group='[windows: \"*\", URL: local]'
reference='capability: default, permission: allow-name'
expect remote-name "{\"error\":\"app.name not allowed on window \\\"main\\\", webview \\\"main\\\", URL: $remote\\n\\nallowed on: $group, $group, $group\\n\\nreferenced by: $reference || $reference || $reference\"}"
expect remote-exit "{\"error\":\"process.exit not allowed on window \\\"main\\\", webview \\\"main\\\", URL: $remote\\n\\nallowed on: $group\\n\\nreferenced by: capability: default, permission: allow-exit\"}"

kill "$app_pid"
echo "bridge e2e passed"
