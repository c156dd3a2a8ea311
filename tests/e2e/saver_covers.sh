#!/usr/bin/env bash
# "/s" covers the whole screen with one override-redirect window, hides the pointer, ends with 0
# on a key press, and leaves the display as it found it: pointer visible, no grab, no window.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_start_x 640 480
"$PROBE" cursor-hidden && e2e_fail "the pointer is hidden before the saver starts"
[ "$("$PROBE" pixel 10 10)" = ffffff ] || e2e_fail "the root should start white"

e2e_start_saver /s
e2e_wait_covered 5
e2e_pass "the screen is covered"
"$PROBE" cursor-hidden || e2e_fail "the pointer is visible over the saver"
e2e_pass "the pointer is hidden"
"$PROBE" grab-free && e2e_fail "the saver does not hold the keyboard and pointer"
e2e_pass "keyboard and pointer are grabbed"

xdotool key a
e2e_wait_exit 1 || e2e_fail "a key did not end the saver within a second"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after a key, expected 0"
e2e_pass "a key ends the saver with 0"

"$PROBE" covered && e2e_fail "the cover window is still there"
"$PROBE" cursor-hidden && e2e_fail "the pointer stayed hidden"
"$PROBE" grab-free || e2e_fail "a grab was left behind"
e2e_pass "the display is left as it was found"
