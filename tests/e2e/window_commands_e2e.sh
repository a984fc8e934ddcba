#!/usr/bin/env bash
# The page's window commands in the real window under a window manager: the geometry getters
# agree with the X server, maximizing and its toggles show in the window manager's state, the
# page's drag region moves the window and its double click maximizes it, a point outside every
# screen has no monitor, and commands the grant leaves out are refused.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "pages_window_commands" "$@"
e2e_start_app "$app"

results() { e2e_decode_reports "$work/results.log"; }
# The last answer of a step, as JSON.
answer() { results && grep "^done-$1=" "$work/results.log" | tail -n 1 | cut -d= -f2-; }
steps=0
# run <step>: has the page run the step and waits for its answer.
answers() { results && grep -c "^done-$1=" "$work/results.log" || true; }
run() {
  steps=$((steps + 1))
  running=$1
  before=$(answers "$running")
  echo "$steps $running" >"$site/plan.txt"
  more() { [ "$(answers "$running")" -gt "$before" ]; }
  e2e_wait_for 20 "the page to run $running" more
}
# field <json> <python expression on v>
field() { python3 -c 'import json, sys; v = json.loads(sys.argv[1]); print(eval(sys.argv[2]))' "$1" "$2"; }

e2e_wait_for 60 "the page" grep -q '^ready=' "$work/reports"
window=$(xdotool search --name '^Zoraradod$' | head -n 1)
[ -n "$window" ] || e2e_fail "no window named Zoraradod"
maximized() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
not_maximized() { ! maximized; }
# The client area as the X server has it: "x y width height".
client_area() {
  xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# Geometry: the inner rectangle is the client window; the outer one adds the frame the window
# manager reports.
xdotool windowmove "$window" 100 80
e2e_wait_for 10 "the window at 100,80" bash -c "xwininfo -id $window | grep -q 'Absolute upper-left X:  *100$'"
run geometry
geometry=$(answer geometry)
read -r x y w h < <(client_area)
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS |
  sed 's/.*= *//; s/,//g' | awk 'NF == 4 {print} NF != 4 {print 0, 0, 0, 0}')
expected=$(python3 -c 'import json, sys
x, y, w, h, l, r, t, b = map(int, sys.argv[1:])
print(json.dumps({"inner_position": {"x": x, "y": y}, "outer_position": {"x": x - l, "y": y - t},
                  "inner_size": {"width": w, "height": h},
                  "outer_size": {"width": w + l + r, "height": h + t + b},
                  "scale_factor": 1, "is_maximized": False}, sort_keys=True))' \
  "$x" "$y" "$w" "$h" "$left" "$right" "$top" "$bottom")
got=$(field "$geometry" 'json.dumps(v["ok"] if "ok" in v else v, sort_keys=True)')
[ "$got" = "$expected" ] || e2e_fail "geometry: page saw $got, the X server $expected"

# Maximizing and its toggles, as the window manager sees them.
run maximize
e2e_wait_for 10 "the window to be maximized" maximized
run maximized
[ "$(answer maximized)" = '{"ok":true}' ] || e2e_fail "is_maximized after maximize: $(answer maximized)"
run toggle
e2e_wait_for 10 "the toggle to restore the window" not_maximized
run toggle
e2e_wait_for 10 "the toggle to maximize the window" maximized
run unmaximize
e2e_wait_for 10 "the window to be restored" not_maximized

# The drag region: holding the button and moving the mouse moves the window with it.
read -r x0 y0 _ < <(client_area)
xdotool mousemove --window "$window" 700 30 mousedown 1
sleep 0.4
for _ in $(seq 10); do xdotool mousemove_relative -- 20 10; sleep 0.05; done
xdotool mouseup 1
moved() { read -r x1 y1 _ < <(client_area); [ $((x1 - x0)) -ge 150 ] && [ $((y1 - y0)) -ge 70 ]; }
e2e_wait_for 10 "the drag region to move the window (from $x0,$y0 to $(client_area))" moved

# A double click on the drag region maximizes the window, and another one restores it. The
# pauses outlast the double-click time, so that each pair counts as a double click of its own.
sleep 1
xdotool mousemove --window "$window" 700 30 click --repeat 2 --delay 80 1
e2e_wait_for 10 "a double click to maximize the window" maximized
sleep 1
xdotool mousemove --window "$window" 700 30 click --repeat 2 --delay 80 1
e2e_wait_for 10 "a double click to restore the window" not_maximized

run far
[ "$(answer far)" = '{"ok":null}' ] || e2e_fail "a point outside every screen: $(answer far)"
run monitors
[ "$(field "$(answer monitors)" 'len(v["ok"])')" -ge 1 ] || e2e_fail "monitors: $(answer monitors)"
run show
[ "$(answer show)" = '{"error":"window.show not allowed. Permissions associated with this command: window:allow-show"}' ] ||
  e2e_fail "show from the application's own origin: $(answer show)"

# Zoom: the page lays out at half the width when drawn twice as large.
run zoom
[ "$(field "$(answer zoom)" 'v["innerWidth"]')" = 720 ] || e2e_fail "zoom 2: $(answer zoom)"
run unzoom
[ "$(field "$(answer unzoom)" 'v["innerWidth"]')" = 1440 ] || e2e_fail "zoom 1: $(answer unzoom)"

# A second window from the page: it loads, its page reaches the bridge as its own window, its
# label is then taken, and closing it leaves the main window running.
run open
[ "$(answer open)" = '{"ok":null}' ] || e2e_fail "creating a window: $(answer open)"
e2e_wait_for 60 "the second page" grep -q '^second-ready=' "$work/reports"
second=$(results && grep '^second-ready=' "$work/results.log" | cut -d= -f2-)
[ "$second" = '{"label":"second","title":"Second","size":{"width":500,"height":400}}' ] ||
  e2e_fail "the second window's page saw $second"
run again
[ "$(answer again)" = '{"error":"a webview with label `second` already exists"}' ] ||
  e2e_fail "a taken label: $(answer again)"
wmctrl -c Second
gone() { run windows; [ "$(answer windows)" = '{"ok":["main"]}' ]; }
e2e_wait_for 20 "the second window to go" gone
kill -0 "$app_pid" || e2e_fail "closing the second window ended the program"

kill "$app_pid"
e2e_wait_app
echo "window commands e2e passed"
