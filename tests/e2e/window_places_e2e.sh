#!/usr/bin/env bash
# Where windows and web views go in the real window under a window manager: a resize drag from
# the page's grip, centring on the screen, the pointer's position, a further web view at the
# place the page asked for, a new window's background colour before its page paints, each
# window's events with its own label, and closing the second window with the main one running.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "pages_window_places" "$@"

# A server that takes connections and never answers: a page loaded from it never paints.
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(8)
print(s.getsockname()[1], flush=True)
time.sleep(200)
' >"$site/silent.txt" &
pids+=($!)
e2e_wait_for 10 "the silent server" grep -q '^[0-9]' "$site/silent.txt"
e2e_start_app "$app"

results() { e2e_decode_reports "$work/results.log"; }
reported() { results && grep "^$1=" "$work/results.log" | cut -d= -f2- || true; }
# field <json> <python expression on v>
field() { python3 -c 'import json, sys; v = json.loads(sys.argv[1]); print(eval(sys.argv[2]))' "$1" "$2"; }
# The client area as the X server has it: "x y width height".
client_area() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
# pixel <x> <y>: the screen's colour there, as #RRGGBB.
pixel() {
  import -window root "$work/shot.png"
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt: | grep -o '#[0-9A-F]\{6\}' | head -n 1
}

e2e_wait_for 60 "the page" grep -q '^ready=' "$work/reports"
[ -z "$(reported page-error)" ] || e2e_fail "the page failed: $(reported page-error)"
window=$(xdotool search --name '^Zoraradod$' | head -n 1)
[ -n "$window" ] || e2e_fail "no window named Zoraradod"
xdotool windowmove "$window" 40 30
e2e_wait_for 10 "the window at 40,30" bash -c "xwininfo -id $window | grep -q 'Absolute upper-left X:  *40$'"

# A resize drag from the grip: the bottom-right corner follows the pointer.
read -r _ _ w0 h0 < <(client_area "$window")
xdotool mousemove --window "$window" $((w0 - 10)) $((h0 - 10)) mousedown 1
sleep 0.4
for _ in $(seq 10); do xdotool mousemove_relative -- 10 8; sleep 0.05; done
xdotool mouseup 1
grown() { read -r _ _ w1 h1 < <(client_area "$window"); [ $((w1 - w0)) -ge 60 ] && [ $((h1 - h0)) -ge 50 ]; }
e2e_wait_for 10 "the resize drag to grow the window (from ${w0}x$h0 to $(client_area "$window"))" grown
[ "$(reported grip | head -n 1)" = '{"ok":null}' ] || e2e_fail "start_resize_dragging: $(reported grip)"

# Centring puts the frame's centre on the screen's.
e2e_step center
[ "$(e2e_answer center)" = '{"ok":null}' ] || e2e_fail "center: $(e2e_answer center)"
centred() {
  e2e_step geometry
  field "$(e2e_answer geometry)" 'abs(v["outer_position"]["x"] * 2 + v["outer_size"]["width"] - 1920) <= 2 and abs(v["outer_position"]["y"] * 2 + v["outer_size"]["height"] - 1080) <= 2' |
    grep -q True
}
e2e_wait_for 20 "the window to be centred ($(e2e_answer geometry))" centred

# The pointer's position, in physical pixels of the screen.
xdotool mousemove 333 444
e2e_step cursor
[ "$(e2e_answer cursor)" = '{"ok":{"x":333,"y":444}}' ] || e2e_fail "cursor_position: $(e2e_answer cursor)"

# A further web view lies where the page put it, over the page.
e2e_step side
[ "$(e2e_answer side)" = '{"created":{"ok":null},"position":{"ok":{"x":100,"y":200}}}' ] ||
  e2e_fail "create_webview: $(e2e_answer side)"
e2e_wait_for 30 "the further web view's page" grep -q '^side-ready=' "$work/reports"
[ "$(reported side-ready)" = '"side"' ] || e2e_fail "the further web view is $(reported side-ready)"
sleep 0.5
read -r x y _ < <(client_area "$window")
inside=$(pixel $((x + 250)) $((y + 275)))
[ "$inside" = "#FF0000" ] || e2e_fail "inside the further web view: $inside"
for point in "$((x + 90)) $((y + 275))" "$((x + 250)) $((y + 190))" "$((x + 410)) $((y + 275))" "$((x + 250)) $((y + 360))"; do
  # shellcheck disable=SC2086
  around=$(pixel $point)
  [ "$around" = "#2040A0" ] || e2e_fail "beside the further web view at $point: $around"
done

# A new window shows its background colour while its page has not painted.
e2e_step unpainted
[ "$(e2e_answer unpainted)" = '{"ok":null}' ] || e2e_fail "create_webview_window: $(e2e_answer unpainted)"
e2e_wait_for 20 "the unpainted window" bash -c "xdotool search --name '^Unpainted$' >/dev/null"
unpainted=$(xdotool search --name '^Unpainted$' | head -n 1)
# Its moves reach the listeners of its label, not those of the main window.
main_moves=$(reported move-main | wc -l)
xdotool windowmove "$unpainted" 1400 100
e2e_wait_for 20 "the second window's move event" grep -q '^move-unpainted=' "$work/reports"
sleep 0.5
[ "$(reported move-main | wc -l)" = "$main_moves" ] || e2e_fail "moving the second window told the main one: $(reported move-main)"
read -r ux uy uw uh < <(client_area "$unpainted")
colour=$(pixel $((ux + uw / 2)) $((uy + uh / 2)))
[ "$colour" = "#00FF00" ] || e2e_fail "the unpainted window shows $colour"

# Closing it leaves the main window running.
wmctrl -c Unpainted
gone() { e2e_step windows; [ "$(e2e_answer windows)" = '{"ok":["main"]}' ]; }
e2e_wait_for 20 "the second window to go" gone
kill -0 "$app_pid" || e2e_fail "closing the second window ended the program"

kill "$app_pid"
e2e_wait_app
echo "window places e2e passed"
