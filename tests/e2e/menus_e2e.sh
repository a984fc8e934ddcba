#!/usr/bin/env bash
# Menus the page builds, in the real window: its window menu's item, chosen from the keyboard,
# the item of a context menu popped up at a point (seen there on the screen, then clicked) and
# that of a context menu opened by a right click deliver their ids to the page; a context menu's
# Quit item ends the program with status 0, and the toolkit reports nothing on the way out.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "pages_menus" "$@"
e2e_start_app "$app"

results() { e2e_decode_reports "$work/results.log"; }
clicked() { results && grep -q "^clicked=\"$1\"$" "$work/results.log"; }
steps=0
# run <step>: has the page run the step.
run() {
  steps=$((steps + 1))
  echo "$steps $1" >"$site/plan.txt"
  e2e_wait_for 20 "the page to run $1" bash -c "grep -q '^done-$1=' '$work/reports'"
}
# pixel <x> <y>: the colour of the screen there, as "r,g,b".
pixel() {
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "1x1+$1+$2" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}

e2e_wait_for 60 "the page" grep -q '^ready=' "$work/reports"
results
grep -q '^ready=null$' "$work/results.log" || e2e_fail "the window had a menu of its own already"
window=$(xdotool search --name '^Zoraradod$' | head -n 1)
[ -n "$window" ] || e2e_fail "no window named Zoraradod"
xdotool windowactivate --sync "$window"
read -r left top < <(xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}')

# The window menu: File ▸ Save from the keyboard.
xdotool key F10
sleep 0.5
xdotool key Down Return
e2e_wait_for 10 "the window menu's Save to reach the page" clicked save

# A context menu at 300,200 of the page: the page's blue there gives way to the menu.
point_x=$((left + 310)) point_y=$((top + 212))
[ "$(pixel "$point_x" "$point_y")" = "32,96,192" ] || e2e_fail "the page is not blue at the point"
run popup
shown() { [ "$(pixel "$point_x" "$point_y")" != "32,96,192" ]; }
e2e_wait_for 10 "the context menu at the point" shown
cp "$work/screen.png" "${ZORA_E2E_SCREENSHOT:-/dev/null}" 2>/dev/null || true
xdotool mousemove "$point_x" "$point_y"
sleep 0.5
xdotool click 1
e2e_wait_for 10 "the context menu's first item to reach the page" clicked ctx-one
clicked ctx-two && e2e_fail "the second item reached the page unclicked"

# A right click opens the page's context menu at its point; the menu stays up after the click's
# release, and its item delivers.
right_x=$((left + 600)) right_y=$((top + 400))
xdotool mousemove "$right_x" "$right_y" click 3
right_shown() { [ "$(pixel $((right_x + 10)) $((right_y + 10)))" != "32,96,192" ]; }
e2e_wait_for 10 "the context menu of the right click" right_shown
sleep 1
right_shown || e2e_fail "the context menu closed after the right click"
xdotool mousemove $((right_x + 20)) $((right_y + 12))
sleep 0.3
xdotool mousemove $((right_x + 24)) $((right_y + 14))
sleep 0.3
xdotool click 1
e2e_wait_for 10 "the right-click menu's item to reach the page" clicked right-one

# Quit from a context menu ends the program at once, with status 0.
run quit
e2e_wait_for 10 "the Quit menu" shown
xdotool mousemove "$point_x" "$point_y"
sleep 0.5
xdotool click 1
ended() { ! ps -o stat= -p "$app_pid" | grep -qv Z; }
e2e_wait_for 20 "the program to end" ended
e2e_wait_app
[ "$app_status" = 0 ] || e2e_fail "Quit ended the program with status $app_status"
# Its windows and their menu bars went without the toolkit reaching into freed objects.
if grep -q 'CRITICAL' "$work/app.log"; then
  e2e_fail "the toolkit complained on the way out: $(grep -m 1 'CRITICAL' "$work/app.log")"
fi
echo "menus e2e passed"
