#!/usr/bin/env bash
# Bounded input on Wayland: a storm of random pointer input (moves, presses and releases of the
# buttons beyond left and right) from a virtual pointer, as fast as the compositor takes it,
# during a protected run. A compositor ends the connection of a client whose buffer for it fills,
# so the locker must read as fast as the storm comes and drop what it cannot hand on. The lock
# holds, the locker's anonymous memory grows by less than 2 MiB, the saver process is not
# replaced, and the right password typed afterwards ends the run with 0.
# KORVANE_FLOOD sets the storm's size (10^5 here; scripts/measure_wayland_flood.sh measures more).
source "$(dirname "$0")/../../scripts/e2e_wayland.sh"
wl_each_compositor "$@"

events=${KORVANE_FLOOD:-100000}
# The address sanitizer's own keeping would count as growth: its quarantine of freed memory, and
# the fake stack of its use-after-return check (on by default with GCC 14, Debian 13), as in
# lock_flood.sh.
WL_EXTRA_ENV="ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_stack_use_after_return=0"
wl_start_sway 640 480
wl_start_pointer
wl_pointer move 100 100
e2e_protected_profile
wl_own "$E2E_TMP/profile"
"$PROBE" solid-png "$E2E_TMP/black.png" 640 480 000000 || e2e_fail "cannot write the test picture"
wl_own "$E2E_TMP/black.png"
wl_frames "$E2E_TMP/frames" 1
wl_start_saver --desktop="$E2E_TMP/black.png" --record="$E2E_TMP/frames" --seed=1 /s
e2e_wait_frame "$E2E_TMP/frames" 1 10
saver=$(e2e_saver_process) || e2e_fail "no saver process under the locker"
wl_type x
e2e_still_running 0.5 || e2e_fail "a key ended the protected saver (exit $E2E_RC)"

maps_before=$(e2e_anon_maps "$SAVER_PID")
before=$(e2e_anon_kib "$SAVER_PID")
echo "flood $events 7" >&"${WL_POINTER[1]}"
read -r -t 300 -u "${WL_POINTER[0]}" answer || e2e_fail "the storm was not sent within 300 s"
[[ "$answer" == "ok $events "* ]] || e2e_fail "the storm could not be sent: '$answer'"
# What the compositor sent is read or dropped by now, or waits in the socket.
e2e_after_storm "$before" "$saver" "$events" " in ${answer##* } ms" "$maps_before"
wl_as_user "$WL_PROBE" locked || e2e_fail "the compositor's lock is not held after the storm"
e2e_pass "$events random pointer events: the lock holds and the locker grows by less than 2 MiB"

# Whatever the storm left open (the prompt, the notice) is closed, then the password is typed.
wl_type -k Escape -k Escape -k Escape
e2e_still_running 0.5 || e2e_fail "closing what the storm opened ended the saver (exit $E2E_RC)"
wl_type x
e2e_still_running 0.6 || e2e_fail "a key ended the protected saver (exit $E2E_RC)"
wl_type geheim -k Return
e2e_wait_exit 5 || e2e_fail "the right password did not end the saver after the storm"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after the storm, expected 0"
e2e_pass "after the storm the right password ends the run with 0"
