#!/usr/bin/env bash
# Files dragged from another program: a window that accepts drops tells its page that they
# entered, moved, were dropped (with their paths and the position) or left; the main window,
# which does not accept them, sends none of these events and leaves the drop to its page.
#   file_drop_e2e.sh <program> <server> <pages> <port> <drag source>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "pages_file_drop" "$@"
drag_source=$5
e2e_start_app "$app"

results() { e2e_decode_reports "$work/results.log"; }
reported() { results && grep "^$1=" "$work/results.log" | cut -d= -f2-; }
# field <json> <python expression on v>
field() { python3 -c 'import json, sys; v = json.loads(sys.argv[1]); print(eval(sys.argv[2]))' "$1" "$2"; }
# The centre of a window on the screen: "x y".
centre() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print int(x + w / 2), int(y + h / 2)}'
}
# drag <from x> <from y> <to x> <to y> [release]: holds the button on the first point and moves
# to the second in small steps; releases there unless told "keep".
drag() {
  xdotool mousemove "$1" "$2" mousedown 1
  sleep 0.3
  local i
  for i in $(seq 1 20); do
    xdotool mousemove $(($1 + ($3 - $1) * i / 20)) $(($2 + ($4 - $2) * i / 20))
    sleep 0.05
  done
  [ "${5:-release}" = keep ] || { sleep 0.3; xdotool mousemove_relative 2 2; sleep 0.3; xdotool mouseup 1; }
}

e2e_wait_for 60 "the main page" grep -q '^ready=' "$work/reports"
e2e_step open
[ "$(e2e_answer open)" = '{"ok":null}' ] || e2e_fail "opening the drop zone: $(e2e_answer open)"
e2e_wait_for 60 "the drop zone's page" grep -q '^zone-ready=' "$work/reports"
[ -z "$(reported main-error)$(reported zone-error)" ] ||
  e2e_fail "a page failed: $(reported main-error) $(reported zone-error)"

main=$(xdotool search --name '^Zoraradod$' | head -n 1)
zone=$(xdotool search --name '^Drop zone$' | head -n 1)
[ -n "$main" ] && [ -n "$zone" ] || e2e_fail "windows: main '$main', drop zone '$zone'"
xdotool windowmove "$main" 0 0
xdotool windowmove "$zone" 900 100
mkdir -p "$work/files"
file="$work/files/report one.txt"
echo hello >"$file"
"$drag_source" 1700 800 "$file" >"$work/source.log" 2>&1 &
pids+=($!)
e2e_wait_for 20 "the drag source" grep -q '^ready' "$work/source.log"
source_window=$(xdotool search --name '^zora drag source$' | head -n 1)
read -r sx sy < <(centre "$source_window")
read -r zx zy < <(centre "$zone")

# A drop on the drop zone: enter and moves before it, then the drop with the file.
drag "$sx" "$sy" "$zx" "$zy"
e2e_wait_for 20 "the drop event" grep -q '^zone-drag-drop=' "$work/reports"
enter=$(reported zone-drag-enter | head -n 1)
drop=$(reported zone-drag-drop | head -n 1)
[ -n "$enter" ] || e2e_fail "no enter event before the drop"
[ "$(field "$enter" 'v["payload"]["paths"]')" = "['$file']" ] || e2e_fail "enter: $enter"
[ "$(field "$drop" 'v["payload"]["paths"]')" = "['$file']" ] || e2e_fail "drop: $drop"
later() { python3 -c 'import json, sys; sys.exit(json.loads(sys.argv[1])["order"] <= json.loads(sys.argv[2])["order"])' "$1" "$2"; }
later "$drop" "$enter" || e2e_fail "the drop came before the enter: $enter $drop"
over=$(reported zone-drag-over | head -n 1)
[ -n "$over" ] && [ "$(field "$over" 'v["payload"]["paths"]')" = None ] ||
  e2e_fail "moves over the window: '$over'"
# The position is in the window's client area, near its centre.
read -r px py < <(field "$drop" '"%d %d" % (v["payload"]["position"]["x"], v["payload"]["position"]["y"])')
[ "$px" -gt 150 ] && [ "$px" -lt 350 ] && [ "$py" -gt 100 ] && [ "$py" -lt 300 ] ||
  e2e_fail "drop position $px,$py in a 500x400 window"
[ -z "$(reported zone-drag-leave)" ] || e2e_fail "a drop also reported leaving: $(reported zone-drag-leave)"

# Dragged in and out again: the drag leaves.
drag "$sx" "$sy" "$zx" "$zy" keep
drag_back() { xdotool mousemove "$sx" "$sy"; sleep 0.3; xdotool mousemove_relative 2 2; sleep 0.3; xdotool mouseup 1; }
drag_back
e2e_wait_for 20 "the leave event" grep -q '^zone-drag-leave=' "$work/reports"
[ "$(reported zone-drag-leave | head -n 1 | python3 -c 'import json, sys; print(json.load(sys.stdin)["payload"])')" = None ] ||
  e2e_fail "leave: $(reported zone-drag-leave)"
[ "$(reported zone-drag-drop | wc -l)" = 1 ] || e2e_fail "a second drop: $(reported zone-drag-drop)"

# The main window does not accept drops: its page gets the drop as its own, and no event.
drag "$sx" "$sy" 300 500
e2e_wait_for 20 "the main page's own drop" grep -q '^main-page-drop=' "$work/reports"
case "$(reported main-page-drop)" in *Files*|*text/uri-list*) ;; *) e2e_fail "the main page's drop: $(reported main-page-drop)" ;; esac
[ -z "$(reported 'main-drag-[a-z]*')" ] || e2e_fail "the main window sent drag events: $(reported 'main-drag-[a-z]*')"

kill "$app_pid"
e2e_wait_app
echo "file drop e2e passed"
