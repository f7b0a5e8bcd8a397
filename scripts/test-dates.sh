#!/usr/bin/env bash
# Runs the suite again under fixed calendar dates (libfaketime), so that a test which only passes on
# some days fails here on any day: early in a month (a space-padded day), a leap day just before
# midnight, the last second of a year, a daylight-saving change and a date past 2038.
# Left out: the sound thread and child-process programs, whose timing and inheritance libfaketime
# disturbs (not the calendar the run-time reads), and the loopback sockets program, which reads no
# calendar and whose few fixed ports five runs in a row would find still in TIME-WAIT.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
command -v faketime >/dev/null || { echo "test-dates: faketime is not installed" >&2; exit 1; }
for when in '2027-02-03 10:00:00' '2028-02-29 23:59:58' '2027-12-31 23:59:59' \
            '2027-03-28 01:59:59' '2039-01-05 10:00:00'; do
  echo "test-dates: $when"
  faketime -m "$when" ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure \
    -E 'ProgramTest\.Runs[A-Za-z0-9]*/(run_program_waits|sound_play|sockets_loopback)' >/tmp/korvel-test-dates.log 2>&1 ||
    { cat /tmp/korvel-test-dates.log; echo "test-dates: failures under $when" >&2; exit 1; }
done
