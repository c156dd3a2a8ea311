#!/usr/bin/env bash
# The prompt on one monitor: on a 3840 x 1080 screen made of two 1920 x 1080 monitors (RandR 1.5,
# `xrandr --setmonitor`), the right one primary, the prompt and its notice stand in the middle of
# the right monitor, not across the seam; the saver's picture still spans the whole screen.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"
command -v xrandr >/dev/null || e2e_fail "xrandr is not installed (Debian: x11-xserver-utils)"

e2e_protected_profile
e2e_start_x 3840 1080
# A name with an asterisk makes that monitor the primary one.
for m in "left 1920/508x1080/286+0+0" "*right 1920/508x1080/286+1920+0"; do
    # shellcheck disable=SC2086 # name and geometry are two words
    xrandr --setmonitor $m none >/dev/null 2>&1 || { echo "SKIP: the X server takes no monitor layout"; exit 77; }
done
"$PROBE" solid-png "$E2E_TMP/black.png" 3840 1080 000000 || e2e_fail "cannot write the test picture"

xdotool mousemove 100 100
e2e_start_saver --desktop="$E2E_TMP/black.png" --seed=1 /s
e2e_wait_covered 5
xdotool key g
e2e_still_running 0.6 || e2e_fail "a key ended the protected saver (exit $E2E_RC)"
look() {  # WHAT: the prompt (or notice) in the middle of the right monitor, nothing at the seam
    [ "$("$PROBE" pixel 2880 540)" != 000000 ] || e2e_fail "$1: nothing in the middle of the primary monitor"
    for x in 1910 1920 1930 960; do
        [ "$("$PROBE" pixel "$x" 540)" = 000000 ] || e2e_fail "$1: something at x $x, off the primary monitor"
    done
}
look "the prompt"
e2e_pass "the prompt stands in the middle of the primary monitor"
xdotool type --delay 30 falsch
xdotool key Return
e2e_still_running 0.6 || e2e_fail "a wrong password ended the saver (exit $E2E_RC)"
look "the notice"
e2e_pass "the notice stands in the middle of the primary monitor"
xdotool key Return
sleep 0.3
e2e_unlock "on two monitors"
