#!/usr/bin/env bash
# When the X server goes away under a running saver, the saver says so in one line and ends with
# 1 at once instead of hanging or crashing.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_start_x 640 480
e2e_start_saver /s
e2e_wait_covered 5
kill -TERM "$XVFB_PID"
e2e_wait_exit 3 || e2e_fail "the saver did not end when its display went away"
[ "$E2E_RC" = 1 ] || e2e_fail "exit code $E2E_RC after losing the display, expected 1"
# A sanitizer build's own reports ("==PID==...") of a saver process killed as it exits are no
# message of the program's.
said=$(grep -v '^==[0-9]*==' "$E2E_TMP/saver.err" || true)
[ "$said" = "korvane-bitmap6: lost the connection to the X display" ] || e2e_fail "unexpected message: $said"
e2e_pass "a lost display ends the saver with 1 and one line"
