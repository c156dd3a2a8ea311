#!/usr/bin/env bash
# Nothing of another client shows over the lock: a window mapped above the cover, override-redirect
# or not, is covered again within 50 ms; a cover that another client unmaps, moves, reparents,
# shapes, destroys or maps a window inside is back on top, whole and alone, within 50 ms; made-up
# events (a tiny screen, a destroyed cover, a key) change nothing; the password still ends the run.
# Where the server offers Composite (the cover then lives in its overlay window) another client
# that maps new override-redirect windows, raises one or maps one again as fast as it can shows in
# no frame of 10 s of each, read every 2 ms. All of it again on a server without Composite, where
# the cover is a child of the root, except the loops (raising again takes a moment there).
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

# cover_attacked KIND WHAT: another client's attack of that kind on the cover, three times;
# each time a cover is back on top of every window within 50 ms and shows the saver's black.
cover_attacked() {
    local try
    for try in 1 2 3; do
        "$LOCKPROBE" attack-cover "$1" 50 || e2e_fail "no cover on top 50 ms after another client $2 it (try $try)"
    done
    [ "$("$PROBE" pixel 320 240)" = 000000 ] || e2e_fail "the cover $2 by another client does not show the saver's black"
    e2e_pass "a cover $2 by another client is back on top within 50 ms and shows the saver ($label)"
}

on_top() {  # LABEL: one server's run
    local label=$1 kind try
    e2e_start_x 640 480
    e2e_lock_probe
    e2e_start_locked_saver
    if [ "$label" = "in the overlay" ]; then
        for kind in new raise remap; do
            result=$("$LOCKPROBE" window-loop "$kind" 10000) || e2e_fail "another client's window showed over the lock ($kind loop): $result"
            e2e_pass "a loop of another client's windows ($kind) never shows over the lock: $result"
        done
    fi
    for kind in override normal; do
        for try in 1 2 3; do
            pixel=$("$LOCKPROBE" intrude "$kind" 50)
            [ "$pixel" != ff0000 ] || e2e_fail "a window ($kind) stays visible over the lock (try $try)"
        done
        e2e_pass "a window ($kind) mapped over the lock is covered again within 50 ms ($label)"
    done

    cover_attacked unmap unmapped
    cover_attacked move "moved and shrunk"
    cover_attacked reparent reparented
    cover_attacked shape "shaped to nothing"
    cover_attacked inside "given a window inside"

    saver=$(e2e_saver_process) || e2e_fail "no saver process under the locker"
    "$LOCKPROBE" fake-events || e2e_fail "cannot send the made-up events"
    e2e_still_running 0.5 || e2e_fail "made-up events ended the saver (exit $E2E_RC)"
    "$PROBE" covered || e2e_fail "made-up events uncovered the screen"
    [ "$(e2e_saver_process)" = "$saver" ] || e2e_fail "a made-up destroy restarted the saver process"
    [ "$("$PROBE" pixel 320 240)" = 000000 ] || e2e_fail "a made-up key brought the prompt"
    e2e_pass "made-up events from another client change nothing ($label)"

    # Last, since a new cover may come with a new saver process.
    cover_attacked destroy destroyed
    e2e_saver_process 10 >/dev/null || e2e_fail "no saver process after the cover was destroyed"
    sleep 0.5

    e2e_unlock "windows over the lock ($label)"
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
}

e2e_protected_profile
on_top "in the overlay"
E2E_XVFB_ARGS="-extension Composite" on_top "without Composite"
