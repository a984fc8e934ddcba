#!/usr/bin/env bash
# A panic in any call from GTK or WebKit into the program (a scheme request, a posted message, a
# navigation decision, a finished load, a menu item, a window's resize) stops the loop and ends
# the program with status 101 and the panic's message, instead of unwinding through the
# toolkit's C code. Runs the backend's test program, one kind at a time.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "pages_upcall" "$@"

for kind in scheme message navigation load menu window; do
  : >"$work/reports"
  e2e_start_app "$app" "$kind" "http://127.0.0.1:$port/index.html?kind=$kind"
  case $kind in
    menu | window)
      window=""
      found() { window=$(xdotool search --name '^Probe$' | head -n 1) && [ -n "$window" ]; }
      e2e_wait_for 60 "the probe's window" found
      sleep 0.5
      if [ "$kind" = menu ]; then
        xdotool windowactivate --sync "$window" key ctrl+q
      else
        xdotool windowsize "$window" 700 500
      fi
      ;;
  esac
  e2e_wait_app
  [ "$app_status" -eq 101 ] || e2e_fail "$kind: status $app_status, not 101"
  grep -qx "injected panic in $kind" "$work/app.log" || e2e_fail "$kind: no panic message"
done
echo "upcall panic e2e passed"
