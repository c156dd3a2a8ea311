#!/usr/bin/env bash
# A protected saver killed outright (SIGKILL: no clean-up of any kind). Under the session lock the
# compositor keeps the session locked: no pixel of the desktop shows, no key reaches the desktop's
# window, and a new protected "/s" takes the lock over and ends with 0 on the right password,
# after which the desktop shows again. The input inhibitor of older compositors promises nothing
# of the kind: the compositor lets it go with the dead client, and the desktop shows (checked, so
# that the difference stays known).
# The desktop is green here: sway 1.10 shows red over a session whose locker died.
source "$(dirname "$0")/../../scripts/e2e_wayland.sh"
wl_each_compositor "$@"

wl_start_sway 640 480
wl_start_desktop 30a050
"$PROBE" solid-png "$E2E_TMP/black.png" 640 480 000000 || e2e_fail "cannot write the test picture"
wl_own "$E2E_TMP/black.png"
e2e_protected_profile
wl_own "$E2E_TMP/profile"
session_lock=0
wl_as_user "$WL_PROBE" offers ext_session_lock_manager_v1 && session_lock=1

# Corners and middle of the output.
pixels() { local p; for p in "0 0" "639 0" "320 240" "0 479" "639 479"; do wl_pixel $p; done | tr '\n' ' '; }

wl_frames "$E2E_TMP/frames" 1
wl_start_saver --desktop="$E2E_TMP/black.png" --record="$E2E_TMP/frames" /s
e2e_wait_frame "$E2E_TMP/frames" 1 10
wl_as_user "$WL_PROBE" locked || e2e_fail "the protected saver holds no lock"
kill -KILL "$SAVER_PID"
e2e_wait_exit 2 || e2e_fail "SIGKILL did not end the saver"
sleep 0.3
after=$(pixels)
wl_type abc
keys=$(wl_desktop_keys)
if [ "$session_lock" = 0 ]; then
    [[ "$after" == *30a050* ]] || e2e_fail "the killed saver's cover stays without a session lock: $after"
    wl_as_user "$WL_PROBE" locked && e2e_fail "the inhibitor is still held after the kill"
    e2e_pass "without a session lock a killed saver frees the desktop (the inhibitor goes with it): $after, $keys keys reached the desktop"
    exit 0
fi
[[ "$after" != *30a050* ]] || e2e_fail "the desktop shows after the kill: $after"
[ "$keys" = 0 ] || e2e_fail "$keys keys reached the desktop's window after the kill"
# (Asking the probe would not do: sway 1.10 lets any client take over a dead locker's lock.)
e2e_pass "after SIGKILL the session stays locked: the outputs show $after (the compositor's own colour), no key reached the desktop"

: >"$E2E_TMP/saver.err"
wl_frames "$E2E_TMP/again" 1
wl_start_saver --desktop="$E2E_TMP/black.png" --record="$E2E_TMP/again" /s
e2e_wait_frame "$E2E_TMP/again" 1 10
wl_type x
e2e_still_running 0.6 || e2e_fail "a key ended the new protected saver (exit $E2E_RC)"
wl_type geheim -k Return
e2e_wait_exit 3 || e2e_fail "the right password did not end the new saver"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after the right password, expected 0"
[ "$(wl_pixel 100 100)" = 30a050 ] || e2e_fail "the desktop does not show after the new saver: $(wl_pixel 100 100)"
wl_as_user "$WL_PROBE" locked && e2e_fail "the session is still locked"
[ "$(wl_desktop_keys)" = 0 ] || e2e_fail "keys reached the desktop's window while locked"
e2e_pass "a new protected /s takes the lock over and the right password ends it with 0"
