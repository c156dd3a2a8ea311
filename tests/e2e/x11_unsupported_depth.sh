#!/usr/bin/env bash
# On a display whose pixels are not 24-bit TrueColor the saver says so in one line and ends with
# 1, without covering the screen or taking a grab.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_start_x 640 480 16
e2e_start_saver /s
e2e_wait_exit 3 || e2e_fail "the saver did not end on a 16-bit display"
[ "$E2E_RC" = 1 ] || e2e_fail "exit code $E2E_RC on a 16-bit display, expected 1"
grep -q "^korvane-bitmap6: unsupported X visual" "$E2E_TMP/saver.err" || e2e_fail "no message about the visual"
[ "$(wc -l <"$E2E_TMP/saver.err")" = 1 ] || e2e_fail "more than one line on standard error"
"$PROBE" covered && e2e_fail "the screen is covered"
"$PROBE" grab-free || e2e_fail "a grab was left behind"
e2e_pass "an unsupported display ends with 1 and one line"
