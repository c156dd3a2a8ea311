#!/usr/bin/env bash
# A protected saver on a Wayland compositor is a lock: the compositor's lock (the session lock
# where it is offered, else the input inhibitor) is taken before the output is covered, so no
# other client gets a key; a key brings the password prompt, a wrong password the notice, after
# which the saver goes on; the right one ends it with 0 and lets the lock go, as does a signal
# with the prompt open. With the lock held by another program the protected saver refuses to
# start (exit 1, one line) and covers nothing.
source "$(dirname "$0")/../../scripts/e2e_wayland.sh"
wl_each_compositor "$@"

wl_start_sway 640 480
wl_start_desktop ff0000
wl_start_pointer
# The pointer stands where the prompt will show white, away from its text.
wl_pointer move 421 233
"$PROBE" solid-png "$E2E_TMP/black.png" 640 480 000000 || e2e_fail "cannot write the test picture"
wl_own "$E2E_TMP/black.png"
# "GEHEIH" is the stored form of "geheim"; tests/module/password/prompt_test.cpp holds the two together.
printf '[Screen Saver.Korvane Dur6]\nPWProtected=1\n\n[ScreenSaver]\nPassword=GEHEIH\n' >"$E2E_TMP/profile/control.ini"
wl_own "$E2E_TMP/profile"

wl_type a
[ "$(wl_desktop_keys)" = 1 ] || e2e_fail "the desktop window does not get keys before the saver runs"
wl_as_user "$WL_PROBE" locked && e2e_fail "the session is locked before the saver runs"

# The middle of the output, where the centred prompt stands.
middle() { wl_pixel 320 240; }

wl_frames "$E2E_TMP/frames" 1
wl_start_saver --desktop="$E2E_TMP/black.png" --record="$E2E_TMP/frames" --seed=1 /s
e2e_wait_frame "$E2E_TMP/frames" 1 10
[ "$(middle)" = 000000 ] || e2e_fail "the saver's screen is not black in the middle: $(middle)"
wl_as_user "$WL_PROBE" locked || e2e_fail "the protected saver does not hold the compositor's lock"
e2e_pass "the protected saver covers the output and holds the compositor's lock"

# No pointer event since the cover mapped: the resting pointer must be hidden all the same.
[ "$(wl_pixels 421 233 3 3)" = "$(printf '000000 %.0s' 1 2 3 4 5 6 7 8 9)" ] ||
    e2e_fail "the pointer shows over the cover: $(wl_pixels 421 233 3 3)"
wl_type g
e2e_still_running 0.6 || e2e_fail "a key ended the protected saver (exit $E2E_RC)"
[ "$(middle)" != 000000 ] || e2e_fail "no prompt in the middle of the output"
e2e_pass "a key brings the prompt"
[ "$(wl_pixel 440 233)" = ffffff ] || e2e_fail "the prompt is not white beside the pointer: $(wl_pixel 440 233)"
[[ "$(wl_pixels 421 233 3 3)" =~ [0-9a-e][0-9a-f]{5} ]] || e2e_fail "the pointer does not show over the prompt"
e2e_pass "the pointer shows over the prompt"

wl_type falsch -k Return
e2e_still_running 0.6 || e2e_fail "a wrong password ended the saver (exit $E2E_RC)"
[ "$(middle)" != 000000 ] || e2e_fail "nothing in the middle of the output after a wrong password"
e2e_pass "a wrong password keeps the saver running behind the notice"

wl_type -k Return
e2e_still_running 0.8 || e2e_fail "dismissing the notice ended the saver (exit $E2E_RC)"
[ "$(middle)" = 000000 ] || e2e_fail "the prompt or the notice is still shown: $(middle)"
[ "$(wl_pixel 421 233)" = 000000 ] || e2e_fail "the pointer shows over the saver again"
wl_as_user "$WL_PROBE" locked || e2e_fail "the lock was let go while the saver runs"
e2e_pass "after the notice the prompt is gone and the saver goes on, still holding the lock"

wl_type x
wl_type GeHeim -k Return
e2e_wait_exit 3 || e2e_fail "the right password did not end the saver within 3 seconds"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after the right password, expected 0"
keys=$(wl_desktop_keys)
[ "$keys" = 1 ] || e2e_fail "the desktop window got keys while the saver ran ($keys presses in all)"
wl_as_user "$WL_PROBE" locked && e2e_fail "the lock is still held after the saver ended"
[ "$(wl_pixel 100 100)" = ff0000 ] || e2e_fail "the desktop does not show again: $(wl_pixel 100 100)"
e2e_pass "the right password ends it with 0; no key reached the desktop window; the lock is free"

wl_pointer move 600 20
# A signal ends the protected saver with its prompt open as a close would, and frees the input.
wl_frames "$E2E_TMP/again" 1
wl_start_saver --desktop="$E2E_TMP/black.png" --record="$E2E_TMP/again" --seed=1 /s
e2e_wait_frame "$E2E_TMP/again" 1 10
# The first click on the resting pointer is the pointer's first event on the cover (sway 1.10
# brings the enter only with it) and wakes as any click does.
wl_pointer click left
e2e_still_running 0.6 || e2e_fail "a click ended the protected saver (exit $E2E_RC)"
[ "$(middle)" != 000000 ] || e2e_fail "the first click brought no prompt"
e2e_pass "the first click on a resting pointer brings the prompt"
kill -TERM "$SAVER_PID"
e2e_wait_exit 2 || e2e_fail "SIGTERM did not end the protected saver"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after SIGTERM, expected 0"
wl_as_user "$WL_PROBE" locked && e2e_fail "the lock is still held after SIGTERM"
[ "$(wl_pixel 100 100)" = ff0000 ] || e2e_fail "the desktop does not show after SIGTERM: $(wl_pixel 100 100)"
e2e_pass "SIGTERM ends the protected saver, prompt and all, with 0 and frees the input"

# Another program holds the lock: no lock can be had, so nothing is covered (under a session lock
# the compositor shows its own locked picture, which must stay as it is).
hold=$E2E_TMP/hold.fifo
mkfifo "$hold"
exec {HOLD_FD}<>"$hold"
wl_prefix
"${WL_PREFIX[@]}" "$WL_PROBE" hold-lock >&"$HOLD_FD" &
E2E_PIDS+=($!)
read -r -t 5 -u "$HOLD_FD" line && [ "$line" = held ] || e2e_fail "the probe could not take the lock"
# The compositor may paint its locked picture a moment after the lock is granted (labwc does):
# what it shows once two looks agree is what must stay.
held=$(wl_pixel 100 100)
for _ in 1 2 3 4 5 6 7 8 9 10; do
    sleep 0.2
    now=$(wl_pixel 100 100)
    [ "$now" = "$held" ] && break
    held=$now
done
: >"$E2E_TMP/saver.err"
wl_start_saver /s
e2e_wait_exit 5 || e2e_fail "the protected saver did not give up"
[ "$E2E_RC" = 1 ] || e2e_fail "exit code $E2E_RC without a lock, expected 1"
[ "$(wc -l <"$E2E_TMP/saver.err")" = 1 ] || e2e_fail "not one line on standard error: $(cat "$E2E_TMP/saver.err")"
[ "$(wl_pixel 100 100)" = "$held" ] || e2e_fail "something was covered: $(wl_pixel 100 100)"
e2e_pass "with the lock held elsewhere the protected saver refuses: $(cat "$E2E_TMP/saver.err")"
