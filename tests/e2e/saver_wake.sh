#!/usr/bin/env bash
# What wakes the saver under a real X server: a click, a key with Alt, and a pointer move of more
# than 3 pixels, each ending it with 0 within a second; a 2-pixel move does not.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_start_x 640 480

start_covered() {
    xdotool mousemove 320 240
    e2e_start_saver /s
    e2e_wait_covered 5
}

expect_end() {  # WHAT
    e2e_wait_exit 1 || e2e_fail "$1 did not end the saver within a second"
    [ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after $1, expected 0"
    e2e_pass "$1 ends the saver with 0"
}

start_covered
xdotool click 1
expect_end "a left click"

start_covered
xdotool click 3
expect_end "a right click"

start_covered
xdotool key alt+x
expect_end "Alt+X"

start_covered
xdotool mousemove 322 240
e2e_still_running 0.8 || e2e_fail "a 2-pixel move ended the saver (exit $E2E_RC)"
e2e_pass "a 2-pixel move keeps it running"
xdotool mousemove 327 240
expect_end "a 5-pixel move"
