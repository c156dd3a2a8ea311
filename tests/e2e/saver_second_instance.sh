#!/usr/bin/env bash
# A second "/s" started while a saver runs ends at once with 0 and leaves the first one alone;
# once the first has ended, the next "/s" covers the screen again.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_start_x 640 480
e2e_start_saver /s
e2e_wait_covered 5
first_pid=$SAVER_PID
first_fd=$SAVER_FD

e2e_start_saver /s
e2e_wait_exit 1 || e2e_fail "the second /s did not end at once"
[ "$E2E_RC" = 0 ] || e2e_fail "the second /s ended with $E2E_RC, expected 0"
e2e_pass "a second /s ends at once with 0"

e2e_still_running 0.3 "$first_pid" "$first_fd" || e2e_fail "the first saver ended (exit $E2E_RC)"
"$PROBE" covered || e2e_fail "the first saver's window is gone"
"$PROBE" grab-free && e2e_fail "the first saver lost its grab"
e2e_pass "the first saver still runs, covers and holds the grab"

xdotool key Escape
e2e_wait_exit 1 "$first_pid" "$first_fd" || e2e_fail "a key did not end the first saver"
[ "$E2E_RC" = 0 ] || e2e_fail "the first saver ended with $E2E_RC"

e2e_start_saver /s
e2e_wait_covered 5
xdotool key space
e2e_wait_exit 1 || e2e_fail "the next saver did not end on a key"
[ "$E2E_RC" = 0 ] || e2e_fail "the next saver ended with $E2E_RC"
e2e_pass "after the first has ended, /s runs again"
