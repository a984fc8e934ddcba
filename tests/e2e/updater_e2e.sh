#!/usr/bin/env bash
# The update flow in the real program. A 1.0.0 build, started with the arguments a and b from a
# bundle folder (X.app/Contents/MacOS/<program>, Info.plist naming it) in a temporary folder,
# checks the page server's update endpoint, downloads the offered 1.0.1 with progress (the
# answer is the id of the verified package), installs it (the package's top folder is Other.app
# and its program has another file name) and relaunches. The relaunched program is the new one,
# in the same bundle, with the same arguments; its page says 1.0.1 and finds nothing newer; the
# old bundle's files are gone.
#
#   updater_e2e.sh <bundle folder> <server> <default pages> <port> <update site>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "pages_updater" "$@"
update_site=$5

# The update endpoint lives on the page server, as the build's update origin says.
cp -R "$update_site/static-v2" "$site/"
package=$(echo "$site"/static-v2/suite/updates/desktop/*.tar.gz)
package_size=$(stat -c %s "$package")

bundle="$work/Some Apps/X.app"
mkdir -p "$(dirname "$bundle")"
cp -R "$app" "$bundle"
old_program=$(echo "$bundle"/Contents/MacOS/*)
mkdir -p "$bundle/Contents/Resources"
echo "only in 1.0.0" >"$bundle/Contents/Resources/old-only.txt"
new_program="$bundle/Contents/MacOS/ze-dodur-urirozo-next"

# Its own temporary folder shows whether the installation cleans up after itself.
mkdir -p "$work/home" "$work/tmp"
HOME="$work/home" TMPDIR="$work/tmp" timeout 120 "$old_program" a b >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

# reported <name>: whether the page has sent that report; stops the test when the page failed.
reported() {
  if grep -q '^failed=' "$work/reports"; then
    e2e_decode_reports "$work/results"
    e2e_fail "the page failed: $(grep '^failed=' "$work/results")"
  fi
  grep -q "^$1=" "$work/reports"
}

# wait_report <seconds> <name>
wait_report() {
  e2e_wait_for "$1" "the page's report '$2'" reported "$2"
}

# check <description> <python expression over r, the decoded reports by name>
check() {
  e2e_decode_reports "$work/results"
  python3 - "$work/results" "$1" "$2" "$package_size" <<'PY' || e2e_fail "$1"
import json, re, sys
path, what, expression, package_size = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
r = {}
for line in open(path):
    name, _, value = line.rstrip("\n").partition("=")
    r[name] = json.loads(value)

def progress_ok(events):
    """Started with the package's length, Progress chunks adding up to it, then Finished."""
    kinds = [e["event"] for e in events]
    return (len(events) >= 3
            and events[0] == {"event": "Started", "data": {"contentLength": package_size}}
            and set(kinds[1:-1]) == {"Progress"} and events[-1] == {"event": "Finished"}
            and sum(e["data"]["chunkLength"] for e in events[1:-1]) == package_size)

if not eval(expression):
    print(f"{what}: {expression}\nreports: {json.dumps(r, indent=1)[:4000]}", file=sys.stderr)
    sys.exit(1)
PY
}

wait_report 60 loaded
check "the first program is 1.0.0" 'r["loaded"] == {"ok": "1.0.0"}'

wait_report 120 installed
check "the check offers 1.0.1" '(
  type(r["check"]["rid"]) is int
  and {k: v for k, v in r["check"].items() if k not in ("rid", "date")} == {
    "available": True, "currentVersion": "1.0.0", "version": "1.0.1",
    "body": "Zoraradod 1.0.1 for the end-to-end test.", "rawJsonVersion": "1.0.1"}
  and re.fullmatch(r"\d{4}-\d\d-\d\d \d{1,2}:\d\d:\d\d\.0 \+00:00:00", r["check"]["date"]))'
check "the download answers a package id after its progress" \
  'type(r["download"]["downloaded"].get("ok")) is int and progress_ok(r["download"]["events"])'
check "the installation succeeds" 'r["installed"] == {"ok": None}'

# Installed, not yet relaunched: the bundle holds the new program only, under its old name.
[ -x "$new_program" ] || e2e_fail "the installed bundle has no $new_program: $(find "$bundle")"
[ ! -e "$old_program" ] || e2e_fail "the old program is still in the bundle"
[ ! -e "$bundle/Contents/Resources/old-only.txt" ] || e2e_fail "a file of the old bundle survived"
grep -q '<string>ze-dodur-urirozo-next</string>' "$bundle/Contents/Info.plist" ||
  e2e_fail "the installed Info.plist does not name the new program"
[ ! -e "$(dirname "$bundle")/Other.app" ] ||
  e2e_fail "the package's top folder was installed by its own name"
leftovers=$(find "$work/tmp" -maxdepth 1 -name 'updater_*')
[ -z "$leftovers" ] || e2e_fail "the installation left $leftovers"
kill -0 "$app_pid" 2>/dev/null || e2e_fail "the program ended before the relaunch"

echo relaunch >"$site/plan.txt"
e2e_wait_app
[ "$app_status" = 0 ] || e2e_fail "the relaunch ended the program with status $app_status"

wait_report 60 second-check
check "the relaunched program is 1.0.1 and finds nothing newer" '(
  r["loaded"] == {"ok": "1.0.1"}
  and r["second-check"] == {"rid": None, "available": False, "currentVersion": "", "version": "",
                            "date": None, "body": None, "rawJsonVersion": None})'

# The page waits for the plan's "exit", so the new program is still there to be looked at.
new_program_pid() {
  local pid
  for pid in $(pgrep -f -- "$(basename "$new_program")"); do
    if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$new_program" ]; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}
new_pid=$(new_program_pid) || e2e_fail "no program runs from $new_program"
pids+=($new_pid)
mapfile -d '' command_line <"/proc/$new_pid/cmdline"
[ "${command_line[*]:1}" = "a b" ] ||
  e2e_fail "the new program got the arguments '${command_line[*]:1}', not 'a b'"

echo exit >"$site/plan.txt"
wait_report 30 exiting
# Whoever adopted it may leave it a zombie for a while.
gone() { [ ! -e "/proc/$new_pid" ] || grep -q '^State:[[:space:]]*Z' "/proc/$new_pid/status" 2>/dev/null; }
e2e_wait_for 30 "the new program to end" gone
echo "updater e2e passed"
