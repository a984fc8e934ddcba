#!/usr/bin/env bash
# The real window reports its own changes to the page, in physical pixels at scales 1 and 2, and
# follows the page's requests: moving and resizing it, taking focus away and back, the
# application's hide and show, its dark and system appearance, and the inspector hotkey, which
# docks the inspector into the window and takes it away again.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "pages_window" "$@"
e2e_start_app "$app"

# The reports as name=<JSON> lines, in results.log so that a failure shows them.
results() { e2e_decode_reports "$work/results.log"; }
# How often the page reported exactly this.
count() { results && grep -cxF -- "$1=$2" "$work/results.log" || true; }
seen() { results && grep "^$1=" "$work/results.log" | tr '\n' ' '; }
# again <name> <value> <command...>: runs the command, then waits for one more such report.
again() {
  local name=$1 value=$2 before
  shift 2
  before=$(count "$name" "$value")
  "$@"
  more() { [ "$(count "$name" "$value")" -gt "$before" ]; }
  e2e_wait_for 20 "another $name=$value" more
}
steps=0
step() {
  steps=$((steps + 1))
  echo "$steps $1" >"$site/plan.txt"
}

e2e_wait_for 60 "the page's listeners" grep -q '^ready=' "$work/reports"
[ -z "$(seen listen-error)" ] || e2e_fail "a listener was refused: $(seen listen-error)"
window=$(xdotool search --name '^Zoraradod$' | head -n 1)
[ -n "$window" ] || e2e_fail "no window named Zoraradod"
wm_state() { xprop -id "$window" WM_STATE | grep -q "window state: $1"; }

# A move is reported in physical pixels, and it is not a resize.
again event-move '{"x":120,"y":90}' xdotool windowmove "$window" 120 90
[ -z "$(seen event-resize)" ] || e2e_fail "moving reported a resize: $(seen event-resize)"
again event-resize '{"width":1000,"height":700}' xdotool windowsize "$window" 1000 700
e2e_wait_for 20 "the page at 1000x700" grep -q '^inner=.*1000x700' "$work/reports"

again event-blur null xdotool windowminimize "$window"
again event-focus null xdotool windowactivate "$window"

# The application's hide iconifies its window; show brings it back.
again done-hide '{"ok":null}' step hide
e2e_wait_for 10 "the window to be iconic" wm_state Iconic
again done-show '{"ok":null}' step show
e2e_wait_for 10 "the window to be normal" wm_state Normal
# A window the user minimised stays minimised when the application is shown again.
xdotool windowminimize "$window"
e2e_wait_for 10 "the window to be iconic" wm_state Iconic
again done-hide '{"ok":null}' step hide
again done-show '{"ok":null}' step show
sleep 0.5
wm_state Iconic || e2e_fail "showing the application restored a window the user had minimised"
xdotool windowactivate "$window"
e2e_wait_for 10 "the window to be normal" wm_state Normal

# The page's colour scheme follows the application's theme, and the window reports the change.
again event-theme-changed '"dark"' step dark
e2e_wait_for 10 "a dark colour scheme in the page" grep -q '^scheme=%22dark%22' "$work/reports"
again event-theme-changed '"light"' step system
e2e_wait_for 10 "a light colour scheme in the page" grep -q '^scheme=%22light%22' "$work/reports"

# The inspector docks into the window below the page, so the page gets shorter, and the hotkey
# takes it away again.
xdotool mousemove --window "$window" 500 300 click 1
xdotool key ctrl+shift+i
docked() { results && grep -qE '^inner="1000x([1-5][0-9][0-9]|[1-9][0-9]|[0-9])"$' "$work/results.log"; }
e2e_wait_for 20 "the inspector to open" docked
again inner '"1000x700"' xdotool key ctrl+shift+i

# Sizes and positions are in physical pixels: at scale 2 the page is half the window's size.
kill "$app_pid"
e2e_wait_app
: >"$site/plan.txt"
loads=$(grep -c '^ready=' "$work/reports")
GDK_SCALE=2 e2e_start_app "$app"
loaded_again() { [ "$(grep -c '^ready=' "$work/reports")" -gt "$loads" ]; }
e2e_wait_for 60 "the page's listeners at scale 2" loaded_again
window=$(xdotool search --name '^Zoraradod$' | head -n 1)
again event-move '{"x":240,"y":180}' xdotool windowmove "$window" 240 180
again event-resize '{"width":1000,"height":700}' xdotool windowsize "$window" 1000 700
e2e_wait_for 20 "the page at 500x350" grep -q '^inner=.*500x350' "$work/reports"

kill "$app_pid"
echo "window events e2e passed"
