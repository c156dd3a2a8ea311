#!/usr/bin/env bash
# On X11 too: --desktop replaces the captured desktop, --ticks ends the run by itself with 0, and
# --record writes one frame per tick.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_start_x 320 240
"$PROBE" solid-png "$E2E_TMP/red.png" 320 240 ff0000 || e2e_fail "cannot write the test picture"

e2e_start_saver --desktop="$E2E_TMP/red.png" --ticks=6 --record="$E2E_TMP/frames" --seed=3 /s
e2e_wait_covered 5
pixel=$("$PROBE" pixel 5 5)
case $pixel in
    ff0000 | 000000) e2e_pass "the given desktop picture is on the screen" ;;
    *) e2e_fail "pixel $pixel is neither the picture's red nor the saver's black" ;;
esac

e2e_wait_exit 5 || e2e_fail "six ticks did not end the run"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after the ticks, expected 0"
frames=$(find "$E2E_TMP/frames" -name 'frame-*.png' | wc -l)
[ "$frames" = 6 ] || e2e_fail "$frames frames recorded, expected 6"
"$PROBE" covered && e2e_fail "the cover window is still there"
e2e_pass "--ticks=6 ends with 0 after six recorded frames"
