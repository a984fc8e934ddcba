#!/usr/bin/env bash
# The demo tour in the real demo program. With a "selftest" file beside the tour page, the page
# runs each section's self-check in order and reports its outcome; each must answer as the
# product's grant says: the getters and the event, log, window, menu, tray and link calls
# answer, the title change, the local file and the program are refused with their reasons, and
# the update endpoint offers 1.0.1. Exiting, relaunching and installing the update end or
# replace the program; process_e2e.sh and updater_e2e.sh cover them.
#
#   tour_e2e.sh <demo program> <server> <tour pages> <port> <update site>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "" "$@"
cp -R "$5/static-v2" "$site/"
touch "$site/selftest"

# The system's opener: a fake one first on PATH records what it was asked to open.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$@" >>"$work/opened"
OPENER
chmod +x "$work/bin/xdg-open"
# The tray icon needs the desktop's status area.
"$6" >"$work/watcher.log" 2>&1 &
pids+=($!)
# The web process may outlive the program by a moment; without a shader cache it writes nothing
# into the test's folder then, which the cleanup removes.
PATH="$work/bin:$PATH" MESA_SHADER_CACHE_DISABLE=true e2e_start_app "$app"

e2e_wait_for 90 "the tour's self-check" grep -q '^selftest-done=' "$work/reports"
e2e_decode_reports "$work/results"

# Each step's outcome against its expectation: "ok" and a pattern its JSON answer matches, or
# "error" and a pattern the refusal matches. Every step the page ran must be in the table and
# every step of the table must have run.
python3 - "$work/results" <<'CHECK' || e2e_fail "the tour's answers: $(grep '^step-' "$work/results")"
import json, re, sys
expected = {
    'app-name': ('ok', r'"Zoraradod"'),
    'app-version': ('ok', r'"1\.0\.0"'),
    'app-set-title': ('error', r'^window.set_title not allowed'),
    'events': ('ok', r'\{"n": [1-9][0-9]*\}'),
    'windows': ('ok', r'"width": [1-9][0-9]*, "height": [1-9][0-9]*'),
    'window-menu': ('ok', r'"menu .+ on this window"'),
    'tray': ('ok', r'"tray icon tour-tray"'),
    'log': ('ok', r'INFO.*tour record [0-9]+ at info"$'),
    'open-admitted': ('ok', r'^null$'),
    'open-refused': ('error', r'failed regex validation'),
    'programs': ('error', r'program not allowed on the configured shell scope: ls$'),
    'update-check': ('ok', r'^"1\.0\.1"$'),
}
answers = {}
for line in open(sys.argv[1]):
    name, _, value = line.rstrip('\n').partition('=')
    if name.startswith('step-'):
        answers[name[len('step-'):]] = json.loads(value)
failures = []
for step in sorted(set(expected) | set(answers)):
    if step not in expected:
        failures.append(f'{step}: not expected, answered {answers[step]}')
        continue
    if step not in answers:
        failures.append(f'{step}: did not run')
        continue
    kind, pattern = expected[step]
    answer = answers[step]
    shown = json.dumps(answer[kind]) if kind == 'ok' and kind in answer else answer.get(kind)
    if shown is None or not re.search(pattern, shown):
        failures.append(f'{step}: {answer} does not match {kind} {pattern}')
for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
CHECK

# The admitted link reached the system's opener; the refused one did not.
e2e_wait_for 10 "the opener" test -f "$work/opened"
[ "$(cat "$work/opened")" = "https://example.org/" ] || e2e_fail "the opener got: $(cat "$work/opened")"

wmctrl -c Zoraradod
e2e_wait_app
[ "$app_status" = 0 ] || e2e_fail "closing the window ended the program with status $app_status"
echo "tour e2e passed"
