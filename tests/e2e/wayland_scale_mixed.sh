#!/usr/bin/env bash
# Two outputs at different scales (800 x 600 modes side by side, the second at scale 2): a
# protected lock covers both at their device pixels with no desktop pixel anywhere, the prompt
# stands whole and centred on the first output, and when the second output's scale changes to 1
# during the run both stay covered and the prompt comes back whole.
source "$(dirname "$0")/../../scripts/e2e_wayland.sh"
source "$(dirname "$0")/../../scripts/e2e_wayland_scale.sh"
wl_each_compositor "$@"

wl_start_sway 800 600 2
wl_swaymsg output HEADLESS-2 scale 2 position 800 0 >/dev/null || e2e_fail "cannot set the second output's scale"
wl_start_desktop 13a57e
wl_shows 13a57e || e2e_fail "the desktop's colour is not seen before the run"
for o in 1 2; do
    wl_tool grim -o "HEADLESS-$o" -t ppm - >"$E2E_TMP/before-$o.ppm" || e2e_fail "grim could not read HEADLESS-$o"
    read -r w h count _ <<<"$(wl_runs "$E2E_TMP/before-$o.ppm" 000000)"
    [ "$count" != $((w * h)) ] || e2e_fail "HEADLESS-$o is all black before the run: the test could not fail"
done
wl_start_lock_on_black
sleep 1

# check CASE: both outputs wholly the saver's black, each shot at its device pixels; a key brings
# the prompt, whole and centred on the first output.
check() {
    local name=$1 w h count
    for o in 1 2; do
        wl_tool grim -o "HEADLESS-$o" -t ppm - >"$E2E_TMP/$name-$o.ppm" || e2e_fail "grim could not read HEADLESS-$o"
        # The saver draws black on black: every pixel of both outputs is, nothing of the desktop
        # (its window, sway's grey background) shows.
        read -r w h count _ <<<"$(wl_runs "$E2E_TMP/$name-$o.ppm" 000000)"
        [ "$w $h" = "800 600" ] || e2e_fail "$name: HEADLESS-$o is $w x $h device pixels, expected 800 x 600"
        [ "$count" = $((w * h)) ] || e2e_fail "$name: $((w * h - count)) pixels of HEADLESS-$o are not the saver's black"
    done
    wl_type x
    e2e_still_running 0.5 || e2e_fail "$name: a key ended the protected saver (exit $E2E_RC)"
    wl_tool grim -o HEADLESS-1 -t ppm - >"$E2E_TMP/$name-prompt.ppm" || e2e_fail "grim could not read HEADLESS-1"
    wl_dialog_centred "$name: the prompt on HEADLESS-1" "$E2E_TMP/$name-prompt.ppm"
    e2e_pass "$name: both outputs covered at their device pixels, the prompt whole and centred on the first"
    wl_type -k Escape
    e2e_still_running 0.5 || e2e_fail "$name: Esc ended the protected saver (exit $E2E_RC)"
}

check "scales 1 and 2"
wl_swaymsg output HEADLESS-2 scale 1 >/dev/null || e2e_fail "cannot change the second output's scale"
sleep 1.5
check "scale 1 both"
wl_as_user "$WL_PROBE" locked || e2e_fail "the compositor's lock was let go"
wl_type x
e2e_still_running 0.5 || e2e_fail "a key ended the protected saver (exit $E2E_RC)"
wl_type geheim -k Return
e2e_wait_exit 5 || e2e_fail "the right password did not end the saver"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after the right password, expected 0"
e2e_pass "the right password ends the run"
