#!/usr/bin/env bash
# Desktops whose compositor lets no other program lock the screen (GNOME's offers neither the
# session lock nor the input inhibitor nor the layer shell, KDE's the layer shell only), tried on
# this compositor by having the back end leave those globals unbound (KORVANE_WAYLAND_IGNORE,
# which can only take away). A protected run refuses before anything is covered: exit 1 and one
# line that names the desktop's own locker, whether the layer shell is left or not (and with the
# inhibitor alone, which is no lock under covers that other windows may be stacked above). An
# unprotected one without the layer shell covers every output with a full-screen toplevel of its
# own, and a key, a pointer move and a click end it with 0, as everywhere.
source "$(dirname "$0")/../../scripts/e2e_wayland.sh"
wl_each_compositor "$@"

wl_start_sway 640 480 2
wl_start_desktop ff0000
wl_start_pointer
wl_pointer move 320 240
"$PROBE" solid-png "$E2E_TMP/black.png" 1280 480 000000 || e2e_fail "cannot write the test picture"
wl_own "$E2E_TMP/black.png"
wl_desktop_sees ff0000

no_lock=ext_session_lock_manager_v1,zwlr_input_inhibit_manager_v1
no_cover=$no_lock,zwlr_layer_shell_v1

# Corners and middles of both outputs.
pixels() {
    local p
    for p in "0 0" "639 0" "100 100" "320 240" "0 479" "639 479" "640 0" "1279 0" "960 240" "1279 479"; do
        wl_pixel $p
    done | tr '\n' ' '
}
black=$(printf '000000 %.0s' {1..10})

e2e_profile PWProtected=0
wl_own "$E2E_TMP/profile"
RUNS=0
start_covered() {
    RUNS=$((RUNS + 1))
    wl_frames "$E2E_TMP/frames-$RUNS" 1
    WL_EXTRA_ENV=KORVANE_WAYLAND_IGNORE=$no_cover wl_start_saver --desktop="$E2E_TMP/black.png" \
        --record="$E2E_TMP/frames-$RUNS" /s
    e2e_wait_frame "$E2E_TMP/frames-$RUNS" 1 10
    local now
    for _ in $(seq 40); do
        now=$(pixels)
        [ "$now" = "$black" ] && break
        sleep 0.05
    done
    [ "$now" = "$black" ] || e2e_fail "the toplevels do not cover both outputs: $now"
    wl_shows ff0000 && e2e_fail "the desktop's colour shows beside the toplevels"
    return 0
}
expect_end() {  # WHAT
    e2e_wait_exit 2 || e2e_fail "$1 did not end the saver within 2 seconds"
    [ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after $1, expected 0"
    wl_shows ff0000 || e2e_fail "after $1 the desktop does not show again"
    e2e_pass "$1 ends the saver with 0 and the desktop shows again"
}

start_covered
e2e_pass "without the lock protocols and the layer shell a full-screen toplevel covers each output"
keys=$(wl_desktop_keys)
wl_type x
expect_end "a key"
[ "$(wl_desktop_keys)" = "$keys" ] || e2e_fail "the desktop window got the key meant for the saver"

start_covered
wl_pointer move 330 240
wl_pointer move 340 245
expect_end "pointer moves"

# (Asked last: taking the inhibitor to see, as the probe does under sway 1.7, leaves the keyboard
# focus with no one.)
start_covered
wl_as_user "$WL_PROBE" locked && e2e_fail "the unprotected saver holds a lock"
wl_pointer click left
wl_pointer click left
expect_end "clicks"

e2e_protected_profile
wl_own "$E2E_TMP/profile"
# (The third: an input inhibitor with nothing but toplevels to cover with, on sway 1.7.)
for ignored in "$no_lock" "$no_cover" ext_session_lock_manager_v1,zwlr_layer_shell_v1; do
    before=$(pixels)
    : >"$E2E_TMP/saver.err"
    install -d "$E2E_TMP/refused"
    wl_own "$E2E_TMP/refused"
    WL_EXTRA_ENV=KORVANE_WAYLAND_IGNORE=$ignored wl_start_saver --desktop="$E2E_TMP/black.png" \
        --record="$E2E_TMP/refused" /s
    e2e_wait_exit 5 || e2e_fail "without $ignored the protected saver did not give up"
    [ "$E2E_RC" = 1 ] || e2e_fail "without $ignored: exit code $E2E_RC, expected 1"
    [ "$(wc -l <"$E2E_TMP/saver.err")" = 1 ] || e2e_fail "without $ignored: not one line: $(cat "$E2E_TMP/saver.err")"
    grep -q 'its own locker (loginctl lock-session)' "$E2E_TMP/saver.err" ||
        e2e_fail "without $ignored the refusal names no locker of the desktop: $(cat "$E2E_TMP/saver.err")"
    [ -z "$(ls -A "$E2E_TMP/refused")" ] || e2e_fail "without $ignored a frame was drawn"
    [ "$(pixels)" = "$before" ] || e2e_fail "without $ignored something was covered: $(pixels)"
    wl_as_user "$WL_PROBE" locked && e2e_fail "without $ignored the refused saver left a lock held"
    rm -rf "$E2E_TMP/refused"
    e2e_pass "without $ignored a protected run refuses, nothing drawn or covered: $(cat "$E2E_TMP/saver.err")"
done
# The same environment takes nothing away from a compositor it names nothing of.
WL_EXTRA_ENV=KORVANE_WAYLAND_IGNORE=wl_nothing_v1 wl_start_saver --desktop="$E2E_TMP/black.png" /s
wl_saver=$(e2e_saver_process 15) || e2e_fail "with nothing left out the protected saver does not run"
wl_as_user "$WL_PROBE" locked || e2e_fail "with nothing left out the protected saver holds no lock"
kill -TERM "$SAVER_PID"
e2e_wait_exit 3 || e2e_fail "SIGTERM did not end the protected saver"
e2e_pass "with nothing of this compositor's left out the protected saver locks (saver process $wl_saver)"
