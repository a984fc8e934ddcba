#!/usr/bin/env bash
# File inputs in the real window open the window's own modal panel: one file for a plain input,
# several for a `multiple` one, of the accepted types only, folders for a `webkitdirectory`
# input (in a panel for several with `multiple`; in the page, outside the document, in a frame,
# or opened by showPicker()), whose files reach the page with their paths inside the folder;
# cancelling leaves the input as it was. The zoom hotkeys and ctrl+wheel leave the page's size
# and scale alone. The page can end the program while a panel is open.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "pages_file_input" "$@"

# What the panel offers: sizes tell the files apart in the page's reports.
choose="$work/choose"
mkdir -p "$choose/one" "$choose/two" "$choose/tree/sub" "$choose/tree/lib"
printf 1 >"$choose/one/single.txt"
printf 22 >"$choose/two/x.txt"
printf 333 >"$choose/two/y.txt"
printf '\x89PNG\r\n\x1a\n' >"$choose/two/z.png"
printf 4444 >"$choose/tree/a.txt"
printf 55555 >"$choose/tree/sub/b.txt"
printf 666666 >"$choose/tree/lib/c.txt"
e2e_start_app "$app"

results() { e2e_decode_reports "$work/results.log"; }
count() { results && grep -c "^$1=" "$work/results.log" || true; }
last() { results && grep "^$1=" "$work/results.log" | tail -n 1 | cut -d= -f2-; }
# expect_report <name> <before> <value>: waits for the report after the first <before> of them.
expect_report() {
  local name=$1 before=$2 value=$3
  more() { [ "$(count "$name")" -gt "$before" ]; }
  e2e_wait_for 20 "a report $name" more
  [ "$(last "$name")" = "$value" ] || e2e_fail "$name is $(last "$name"), not $value"
}

e2e_wait_for 60 "the page" grep -q '^ready=' "$work/reports"
window=$(xdotool search --name '^Zoraradod$' | head -n 1)
[ -n "$window" ] || e2e_fail "no window named Zoraradod"

# open_panel <x> <y> <title>: clicks the page there and waits for the panel; sets $panel.
open_panel() {
  local title=$3
  xdotool mousemove --window "$window" "$1" "$2" click 1
  found() { panel=$(xdotool search --name "^$title\$" | head -n 1) && [ -n "$panel" ]; }
  e2e_wait_for 20 "a panel titled $title" found
  # The panel belongs to the window.
  xprop -id "$panel" WM_TRANSIENT_FOR | grep -qi "window id # $(printf '0x%x' "$window")" ||
    e2e_fail "the panel is not the window's: $(xprop -id "$panel" WM_TRANSIENT_FOR)"
  xprop -id "$panel" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL ||
    e2e_fail "the panel is not modal: $(xprop -id "$panel" _NET_WM_STATE)"
  xdotool windowactivate --sync "$panel"
}
closed() { ! xwininfo -id "$panel" >/dev/null 2>&1; }
# within <seconds> <command...>: whether the command succeeds within about that time.
within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# pick <path> <keys...>: types the path into the panel's location entry, then presses the keys
# until the panel takes the choice and closes. The panel reads the typed folder in the
# background and ignores the keys until it has. It opens on the recent files, where a typed
# folder is not entered: the path is typed in the home folder.
pick() {
  local path=$1
  shift
  xdotool key alt+Home ctrl+l
  xdotool type --delay 20 "$path"
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    xdotool key "$@"
    within 2 closed && return
  done
  e2e_fail "the panel did not take $path"
}

folder_files='["tree/a.txt:4","tree/lib/c.txt:6","tree/sub/b.txt:5"]'
# A file is typed and taken; a folder's files are all selected once the folder is open, those
# the input accepts; a folder is opened and taken with the panel's Open button.
# id  click at  panel title  the files the page gets  what is typed  the keys that take it
cases="one 300 140 Select_File [\"single.txt:1\"] $choose/one/single.txt Return
several 300 240 Select_Files [\"x.txt:2\",\"y.txt:3\",\"z.png:8\"] $choose/two/ ctrl+a Return
pictures 300 760 Select_Files [\"z.png:8\"] $choose/two/ ctrl+a Return
folder 300 340 Select_Folder $folder_files $choose/tree/ Return alt+o
folders 300 440 Select_Folders $folder_files $choose/tree/ Return alt+o
folder 800 240 Select_Folder [\"two/x.txt:2\",\"two/y.txt:3\",\"two/z.png:8\"] $choose/two/ Return alt+o
detached 300 540 Select_Folder $folder_files $choose/tree/ Return alt+o
framed 300 650 Select_Folder $folder_files $choose/tree/ Return alt+o"
while read -r id x y title files path keys; do
  before=$(count "files-$id")
  open_panel "$x" "$y" "${title//_/ }"
  pick "$path" $keys
  expect_report "files-$id" "$before" "$files"
done <<<"$cases"

# Escape cancels: the page hears of it, and its inputs keep what they had.
while read -r id x y title; do
  before=$(count "cancel-$id")
  chosen=$(count "files-$id")
  open_panel "$x" "$y" "${title//_/ }"
  xdotool key Escape
  expect_report "cancel-$id" "$before" "$(last "files-$id")"
  [ "$(count "files-$id")" = "$chosen" ] || e2e_fail "cancelling changed $id: $(last "files-$id")"
  e2e_wait_for 10 "the panel to close after cancelling for $id" closed
done <<<"one 300 140 Select_File
folder 300 340 Select_Folder"

# Zoom: after each hotkey or ctrl+wheel turn, the page has its first width and scale when a
# plain key asks for them, and nothing changed in between.
xdotool mousemove --window "$window" 1000 700 click 1
start=$(last ready)
while read -r what; do
  views=$(count view)
  $what
  xdotool key x
  expect_report view "$views" "$start"
  [ "$(count view-changed)" = 0 ] || e2e_fail "$what changed the view: $(last view-changed)"
done <<<"xdotool key ctrl+plus
xdotool key ctrl+equal
xdotool key ctrl+KP_Add
xdotool key ctrl+minus
xdotool key ctrl+KP_Subtract
xdotool key ctrl+0
xdotool keydown ctrl click 4 click 4 click 4 keyup ctrl
xdotool keydown ctrl click 5 click 5 click 5 keyup ctrl"
# The wheel turns reached the page with ctrl held, so they were tried as zoom.
results && grep -qxF 'wheel="ctrl"' "$work/results.log" || e2e_fail "no ctrl+wheel reached the page"

# The page ends the program while its panel is open: the window goes with its panel, cleanly.
open_panel 800 140 "Select Folder"
touch "$site/leave.txt"
e2e_wait_app
[ "$app_status" = 0 ] || e2e_fail "ending with the panel open gave status $app_status"
! grep -Ei 'file_chooser|native_dialog' "$work/app.log" || e2e_fail "the panel was misused on the way out"
echo "file input e2e passed"
