#!/usr/bin/env bash
# Runs a program from an application bundle and stays until every program started from that
# bundle has ended: installing an update relaunches the application as a new process that
# outlives the one started here. Stopping this script stops them all.
#
#   demo/run_bundle.sh <bundle>/Contents/MacOS/<program> [arguments...]
#
# Ends with the status of the program it started.
set -uo pipefail

macos=$(realpath "$(dirname "$1")")/
# pgrep takes a regular expression; the folder's path must match as it is.
pattern=$(printf '%s' "$macos" | sed 's/[][\.*^$+?(){}|]/\\&/g')

# The processes whose executable lies in the bundle's MacOS folder (a replaced one included).
bundle_pids() {
  local pid
  for pid in $(pgrep -f -- "$pattern"); do
    if [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$macos"* ]]; then echo "$pid"; fi
  done
}

stop_bundle() {
  local pids
  pids=$(bundle_pids)
  [ -z "$pids" ] || kill $pids 2>/dev/null
}
trap stop_bundle EXIT
trap 'exit 130' INT TERM

# In the background, so that a signal reaches the traps while the program runs.
"$@" &
wait $!
status=$?
while [ -n "$(bundle_pids)" ]; do sleep 1; done
exit "$status"
