#!/usr/bin/env bash
# Load and faults in the real web view (the product with the load probe's extra service): 10,000
# calls at once, each settled once with its own answer and no callback slot left; 100,000 channel
# messages in send order; 8 native threads logging while the page floods the log command, every
# record whole in the log file; a window closing itself with calls in flight; and a page
# reloading with 1,000 calls in flight on either transport, no answer reaching the new document.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "pages_load" "$@"
e2e_start_app "$app"
e2e_wait_for 200 "the load pages to finish" grep -q '^done=\|^failure=' "$work/reports"

e2e_decode_reports "$work/results"
expect() {
  grep -qxF -- "$1=$2" "$work/results" || e2e_fail "expected: $1=$2
got: $(grep "^$1=" "$work/results" || echo '(nothing)')"
}
expect concurrent '{"pending":false,"settledOnce":10000,"misrouted":0,"failed":0,"slotsLeft":0}'
expect channel '{"answer":100000,"received":100000,"outOfOrder":0}'
expect logging '[16000,2000]'
expect closed '{"destroyed":true,"afterwards":"1.0.0"}'
expect reload-scheme '{"inFlight":2000,"reads":0,"afterwards":"1.0.0"}'
expect reload-message '{"inFlight":2000,"reads":0,"afterwards":"1.0.0"}'

# Every record whole on its own line, each thread's in the order written, the page's all there.
log=$(find "$work/home" -name '*.log' -path '*logs*' | head -n 1)
[ -n "$log" ] || e2e_fail "no log file under $work/home"
python3 - "$log" <<'PY' || e2e_fail "the log file is not as written"
import re, sys
line_form = re.compile(r'^\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[[^\]]+\]\[[A-Z]+\] .*$')
threads = re.compile(r'\]\[load::thread\]\[INFO\] thread (\d+) record (\d+)$')
page = re.compile(r'\]\[webview:load\]\[INFO\] page record (\d+)$')
next_record = [0] * 8
page_records = set()
for number, line in enumerate(open(sys.argv[1], encoding='utf-8'), 1):
    line = line.rstrip('\n')
    if not line_form.match(line):
        sys.exit(f'line {number} is not one whole record: {line[:200]!r}')
    if m := threads.search(line):
        t, r = int(m[1]), int(m[2])
        if next_record[t] != r:
            sys.exit(f'line {number}: thread {t} record {r}, expected record {next_record[t]}')
        next_record[t] += 1
    elif m := page.search(line):
        page_records.add(int(m[1]))
if next_record != [2000] * 8:
    sys.exit(f'records per thread: {next_record}')
if len(page_records) != 2000:
    sys.exit(f'{len(page_records)} of the page records')
PY

grep -q 'panicked\|AddressSanitizer\|CRITICAL' "$work/app.log" && e2e_fail "the program reported a failure"
kill -0 "$app_pid" 2>/dev/null || e2e_fail "the program ended"
kill "$app_pid"
echo "load e2e passed"
