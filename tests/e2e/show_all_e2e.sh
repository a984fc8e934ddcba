#!/usr/bin/env bash
# The menu's Hide and Show All act on the application's own windows only: Hide (Control+H)
# iconifies the window, and Show All brings back what Hide took away without mapping any of
# GTK's own popups (the menus' hidden windows) or anything else out of sight.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "" "$@"
e2e_start_app "$app"

e2e_wait_for 60 "the page to load" grep -q '^loaded=' "$work/reports"
window_id() { window=$(xdotool search --name '^Zoraradod$' | head -n 1) && [ -n "$window" ]; }
e2e_wait_for 10 "the window" window_id
wm_state() { xprop -id "$window" WM_STATE | grep -q "window state: $1"; }
# Windows on the screen that no window manager frames: menus and other popups.
popups() {
  local count=0 id
  for id in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    xwininfo -id "$id" | grep -q 'Override Redirect State: yes' && count=$((count + 1))
  done
  echo "$count"
}

xdotool windowactivate --sync "$window"
# Opening and closing a menu leaves its popup window behind, hidden.
xdotool key F10
sleep 0.5
xdotool key Escape Escape
sleep 0.5
before=$(popups)

# Hide, by its shortcut and then from the Window menu, counted from the menu's end (Up from the
# top wraps to the last item): Show All, Hide Others, Hide.
for hide in "ctrl+h" "F10 Right Right Up Up Up Return"; do
  # shellcheck disable=SC2086
  xdotool key $hide
  e2e_wait_for 10 "Hide ($hide) to iconify the window" wm_state Iconic
  xdotool windowactivate --sync "$window"
  e2e_wait_for 10 "the window to be back" wm_state Normal
done
# Window ▸ Show All, the menu's last item.
xdotool key F10 Right Right Up Return
sleep 1
wm_state Normal || e2e_fail "Show All left the window iconified"
after=$(popups)
[ "$after" = "$before" ] || e2e_fail "Show All mapped $((after - before)) hidden popup window(s)"

kill "$app_pid"
echo "show all e2e passed"
