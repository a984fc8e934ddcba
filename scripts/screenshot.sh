#!/usr/bin/env bash
# Refreshes docs/screenshot.png, the README's picture of the demo: starts `./run` in a virtual
# display of its own with a window manager, waits until the demo page has drawn its answers, and
# takes a picture of the product's window, in 1440 × 900, reduced to a small palette PNG.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${ZORA_SCREENSHOT_INSIDE:-}" != 1 ]; then
  scripts/install-deps.sh
  ZORA_SCREENSHOT_INSIDE=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" \
    dbus-run-session -- bash "$0" "$@"
fi

log=$(mktemp)
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
setsid ./run >"$log" 2>&1 &
demo=$!
stop() {
  kill -- "-$demo" 2>/dev/null || true
  kill "$wm" 2>/dev/null || true
  rm -f "$log"
}
trap stop EXIT

# The build may take a while on a fresh machine; the page then answers within seconds.
deadline=$((SECONDS + 1800))
until window=$(xdotool search --name '^Zoraradod$' 2>/dev/null | head -n 1) && [ -n "$window" ]; do
  if [ $SECONDS -ge $deadline ] || ! kill -0 "$demo" 2>/dev/null; then
    cat "$log" >&2
    echo "the demo window did not appear" >&2
    exit 1
  fi
  sleep 1
done
xdotool windowsize "$window" 1440 900
# The page reports to the demo server once loaded; its cards then run their first calls.
until grep -q '^report loaded=' "$log"; do
  if [ $SECONDS -ge $deadline ] || ! kill -0 "$demo" 2>/dev/null; then
    cat "$log" >&2
    echo "the demo page did not load" >&2
    exit 1
  fi
  sleep 1
done
sleep 5
mkdir -p docs
import -window "$window" -strip +dither -colors 128 -define png:compression-level=9 PNG8:docs/screenshot.png
echo "wrote docs/screenshot.png"
