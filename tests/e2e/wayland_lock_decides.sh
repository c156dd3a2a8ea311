#!/usr/bin/env bash
# Only the locker decides on Wayland too: a hung saver process (SIGSTOP) is replaced within
# 3.5 s while the output stays covered and keys typed at it reach no other client; the saver
# process's own ending (SIGTERM to it) does not end a protected run. The right password still
# ends it with 0.
source "$(dirname "$0")/../../scripts/e2e_wayland.sh"
wl_each_compositor "$@"

desktop=336699
wl_start_locked_run "$desktop"
saver=$WL_SAVER

# Hung twice: stopped, it answers nothing and its heartbeat stands still. Keys typed at the
# second are the locker's to hold or drop, never the desktop window's.
replaced=()
for hang in 1 2; do
    # A process that has not beaten yet is still starting (the locker gives that 10 s): the hang
    # measured here is that of a saver process that has started, so it is given time to.
    sleep 1.5
    kill -STOP "$saver"
    stopped=$(date +%s%N)
    [ "$hang" = 1 ] || wl_type q w e
    wl_shows "$desktop" && e2e_fail "the desktop shows while the saver process is stopped (hang $hang)"
    saver=$(e2e_saver_process 6 "$saver") || e2e_fail "no new saver process within 6 s of SIGSTOP (hang $hang)"
    replaced+=($((($(date +%s%N) - stopped) / 1000000)))
    [ "${replaced[-1]}" -le 3500 ] || e2e_fail "the hung saver process was replaced only after ${replaced[-1]} ms (hang $hang)"
done
wl_shows "$desktop" && e2e_fail "the desktop shows after the hung saver processes were replaced"
[ "$(wl_desktop_keys)" = 1 ] || e2e_fail "keys typed at a stopped saver process reached the desktop's window"
e2e_pass "stopped saver processes are replaced after ${replaced[*]} ms; the desktop did not show, no key reached it"

# Its own ending without the password: under protection, a saver process gone wrong.
kill -TERM "$saver"
e2e_still_running 1 || e2e_fail "SIGTERM to the saver process ended the protected run (exit $E2E_RC)"
saver=$(e2e_saver_process 5 "$saver") || e2e_fail "no saver process after its own end"
wl_shows "$desktop" && e2e_fail "the desktop shows after the saver process's own end"
wl_as_user "$WL_PROBE" locked || e2e_fail "the compositor's lock was let go after the saver process's own end"
e2e_pass "the saver process's own end does not unlock"

wl_unlock "after a hang and the saver process's own end"
[ "$(wl_pixel 100 100)" = "$desktop" ] || e2e_fail "the desktop does not show after the run: $(wl_pixel 100 100)"
[ "$(wl_desktop_keys)" = 1 ] || e2e_fail "keys of the run reached the desktop's window"
e2e_pass "the desktop shows again, and no key of the run reached it"
