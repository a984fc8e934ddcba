#!/usr/bin/env bash
# The real program opens one 1440 x 900 window titled "Zoraradod" showing the configured page,
# with the application id (the fifth argument) as its window class, the name the installed
# desktop entry matches; closing that window ends the program with status 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "" "$@"
app_id=$5
e2e_start_app "$app"

e2e_wait_for 60 "the page to load" grep -q "^loaded=http%3A%2F%2F127.0.0.1%3A$port%2F&size=1440x900" "$work/reports"
e2e_wait_for 10 "the window" xwininfo -name Zoraradod
geometry=$(xwininfo -name Zoraradod | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$geometry" = 1440x900 ] || e2e_fail "window is $geometry, not 1440x900"

window=$(xwininfo -name Zoraradod | awk '/Window id:/ {print $4}')
class=$(xprop -id "$window" WM_CLASS)
[ "$class" = "WM_CLASS(STRING) = \"$app_id\", \"$app_id\"" ] || e2e_fail "window class: $class"

# The page's colour fills the window, up to its top edge under the floating window buttons.
pixel() { import -window "$window" png:- | convert png:- -format "%[pixel:p{$1,$2}]" info:; }
page_colour='srgb(32,160,64)'
page_drawn() { [ "$(pixel 720 450)" = "$page_colour" ]; }
e2e_wait_for 20 "the page to be drawn" page_drawn
[ "$(pixel 700 1)" = "$page_colour" ] || e2e_fail "the page does not start at the top: $(pixel 700 1)"

wmctrl -c Zoraradod
e2e_wait_app
[ "$app_status" = 0 ] || e2e_fail "closing the window ended the program with status $app_status"
echo "window e2e passed"
