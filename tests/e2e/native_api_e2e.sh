#!/usr/bin/env bash
# The global page API object in the real web view under the product's grant: window getters
# answer while setTitle is refused with its text; the path separators answer without a command;
# the window-with-web-view's background colour stops at the refused window command, while the
# web view's own one succeeds; a window menu made from options calls its item's action; and a
# close-request helper without preventDefault keeps the window open, because the destroy it
# sends is refused.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "pages_native_api" "$@"
e2e_start_app "$app"

sorted_json() { python3 -c 'import json, sys; print(json.dumps(json.loads(sys.argv[1]), sort_keys=True))' "$1"; }
# expect <step> <expected JSON>: the step's last answer, compared with sorted keys.
expect() {
  local got want
  got=$(sorted_json "$(e2e_answer "$1")")
  want=$(sorted_json "$2")
  [ "$got" = "$want" ] || e2e_fail "$1: got $got, expected $want"
}

e2e_wait_for 60 "the page" grep -q '^ready=' "$work/reports"
window=$(xdotool search --name '^Zoraradod$' | head -n 1)
[ -n "$window" ] || e2e_fail "no window named Zoraradod"

e2e_step getters
expect getters '{"title": "Zoraradod", "innerSize": {"physical": true, "positive": true}, "position": true,
  "scaleFactor": 1, "flags": [false, true, true],
  "setTitle": {"error": "window.set_title not allowed. Permissions associated with this command: window:allow-set-title"},
  "titleAfter": "Zoraradod"}'

e2e_step sep
expect sep '{"values": ["/", ":"], "commands": []}'

e2e_step background
expect background '{
  "webviewWindow": {"result": {"error": "window.set_background_color not allowed. Permissions associated with this command: window:allow-set-background-color"},
                    "commands": ["plugin:window|set_background_color"]},
  "webview": {"result": {"ok": null}, "commands": ["plugin:webview|set_webview_background_color"]}}'

# A menu made through the page API, chosen from the keyboard, calls the item's action.
e2e_step windowMenu
expect windowMenu '{"replaced": null, "items": ["api-file"]}'
xdotool windowactivate --sync "$window"
xdotool key F10
sleep 0.5
xdotool key Down Return
e2e_wait_for 10 "the menu item's action" grep -q '^menuAction=' "$work/reports"
e2e_decode_reports "$work/results.log"
grep -q '^menuAction="api-save"$' "$work/results.log" || e2e_fail "the action got $(grep '^menuAction=' "$work/results.log")"

# The user closes the window: the helper's destroy is refused, so the window stays.
e2e_step listenClose
expect listenClose '{"ok": "listening"}'
wmctrl -i -c "$window"
# The destroy's record gets its outcome once the refusal is back.
refused() { e2e_step destroys; e2e_answer destroys | grep -q '"error"'; }
e2e_wait_for 20 "the close-request helper's destroy to be refused" refused
expect destroys '[{"cmd": "plugin:window|destroy",
  "error": "window.destroy not allowed. Permissions associated with this command: window:allow-destroy"}]'
sleep 1
kill -0 "$app_pid" || e2e_fail "the program ended on the close request"
xdotool search --name '^Zoraradod$' >/dev/null || e2e_fail "the window was closed"

kill "$app_pid"
e2e_wait_app
echo "page API e2e passed"
