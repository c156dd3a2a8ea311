#!/usr/bin/env bash
# The cover follows the screen's size: when the root window grows during a protected run (RandR,
# as with a monitor added), the new area is black within 100 ms and no desktop pixel shows; when
# it shrinks, the cover shrinks with it. The password still ends the run with 0.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_protected_profile
e2e_start_resizable 640 480
e2e_lock_probe
"$PROBE" paint-root 336699
e2e_start_locked_saver

e2e_resize_screen 900 700
sleep 0.1
[ "$("$LOCKPROBE" size)" = 900x700 ] || e2e_fail "the screen did not grow (it is $("$LOCKPROBE" size))"
"$LOCKPROBE" watch 300 336699 >"$E2E_TMP/watch.out" || e2e_fail "after growing: $(cat "$E2E_TMP/watch.out")"
for point in "850 650" "850 100" "100 650"; do
    pixel=$("$PROBE" pixel $point)
    [ "$pixel" = 000000 ] || e2e_fail "the new area is not black at $point: $pixel"
done
e2e_pass "a grown screen is covered, the new area black, within 100 ms"

e2e_resize_screen 500 400
sleep 0.1
"$LOCKPROBE" watch 300 336699 >"$E2E_TMP/watch.out" || e2e_fail "after shrinking: $(cat "$E2E_TMP/watch.out")"
"$PROBE" covered || e2e_fail "the shrunk screen is not covered"
e2e_pass "a shrunk screen stays covered"

e2e_unlock "after the size changes"
