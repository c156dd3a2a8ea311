#!/usr/bin/env bash
# Two monitors side by side make one 3840 x 1080 root: the saver's one window covers it edge to
# edge, and the saver's picture reaches the far corner.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_start_x 3840 1080
"$PROBE" paint-root 336699
e2e_profile introType=-3
e2e_frame_points "$E2E_TMP/wide" 1
"$PROBE" solid-png "$E2E_TMP/red.png" 3840 1080 ff0000
e2e_start_saver --record="$E2E_TMP/wide" --desktop="$E2E_TMP/red.png" /s
cover=$("$PROBE" cover 5000) || e2e_fail "the screen was not covered within 5 s"
[ "$("$PROBE" geometry "$cover")" = "0 0 3840 1080" ] || e2e_fail "the cover is $("$PROBE" geometry "$cover"), not the root's 0 0 3840 1080"
e2e_wait_frame "$E2E_TMP/wide" 1 10
[ "$("$PROBE" png-pixel "$E2E_TMP/wide/got-1.png" 3839 1079)" = ff0000 ] || e2e_fail "the screen's far corner is not the picture"
[ "$("$PROBE" pixel 3839 1079)" = ff0000 ] || e2e_fail "the far corner does not show the picture"
e2e_pass "one window covers the 3840 x 1080 root edge to edge"
xdotool key a
e2e_wait_exit 2 || e2e_fail "a key did not end the saver"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC"
