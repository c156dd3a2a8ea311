#!/usr/bin/env bash
# Two outputs side by side: the saver covers each with its own overlay, both from one screen; a
# pointer that crosses from one cover to the other is one pointer on that screen, so a 3-pixel
# move over the edge keeps the saver running and 5 pixels end it with 0, uncovering both.
source "$(dirname "$0")/../../scripts/e2e_wayland.sh"
wl_each_compositor "$@"

wl_start_sway 640 480 2
wl_start_desktop ff0000
wl_start_pointer
wl_pointer move 638 240
"$PROBE" solid-png "$E2E_TMP/black.png" 1280 480 000000 || e2e_fail "cannot write the test picture"
wl_own "$E2E_TMP/black.png"
# The desktop's window stands on the output the compositor focuses first (not the same on every
# sway): what each output shows before is what it must show after.
before1=$(wl_pixel 100 100) before2=$(wl_pixel 1000 100)
[ "$before1" != 000000 ] && [ "$before2" != 000000 ] || e2e_fail "an output is black before the saver runs: $before1 $before2"

wl_frames "$E2E_TMP/frames" 1
wl_start_saver --desktop="$E2E_TMP/black.png" --record="$E2E_TMP/frames" /s
e2e_wait_frame "$E2E_TMP/frames" 1 10
for point in "0 0" "100 100" "639 479" "640 0" "1000 100" "1279 479"; do
    [ "$(wl_pixel $point)" = 000000 ] || e2e_fail "not covered at $point: $(wl_pixel $point)"
done
e2e_pass "both outputs are covered"

wl_pointer move 641 240
e2e_still_running 0.8 || e2e_fail "a 3-pixel move onto the other output ended the saver (exit $E2E_RC)"
e2e_pass "a 3-pixel move onto the other output keeps it running"
wl_pointer move 643 240
e2e_wait_exit 2 || e2e_fail "a 5-pixel move did not end the saver"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after a 5-pixel move, expected 0"
[ "$(wl_pixel 100 100)" = "$before1" ] || e2e_fail "the first output is still covered"
[ "$(wl_pixel 1000 100)" = "$before2" ] || e2e_fail "the second output is still covered"
e2e_pass "a 5-pixel move ends it with 0 and uncovers both outputs"
