#!/usr/bin/env bash
# A saver asked to stop (SIGTERM, as a session ending sends it) closes like a woken one: exit 0,
# and the display is left as it was found.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_start_x 640 480
e2e_start_saver /s
e2e_wait_covered 5
kill -TERM "$SAVER_PID"
e2e_wait_exit 1 || e2e_fail "SIGTERM did not end the saver within a second"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after SIGTERM, expected 0"
"$PROBE" covered && e2e_fail "the cover window is still there"
"$PROBE" grab-free || e2e_fail "a grab was left behind"
"$PROBE" cursor-hidden && e2e_fail "the pointer stayed hidden"
e2e_pass "SIGTERM ends the saver with 0 and restores the display"
