#!/usr/bin/env bash
# A protected lock follows its output's scale and size as they change during the run (a laptop
# docked, a new mode): after each change no pixel of the desktop shows, and the prompt that a key
# brings stands wholly on the output at its device pixels, centred, as large to the eye as before
# (a 1200 x 900 output: twice as many device pixels across at scale 2, where it is 600 x 450
# logical pixels, 1.5 times at 1.5; the same after a mode change to 1600 x 1200 at scale 1, and
# centred there; at 1.5 the notice after a wrong password stands whole on the output too). The
# right password still ends the run.
source "$(dirname "$0")/../../scripts/e2e_wayland.sh"
source "$(dirname "$0")/../../scripts/e2e_wayland_scale.sh"
wl_each_compositor "$@"

wl_start_sway 1200 900
wl_start_desktop 13a57e
wl_desktop_sees 13a57e
wl_start_lock_on_black

# shot NAME: the whole output at its device pixels, kept as NAME.ppm.
shot() { wl_tool grim -t ppm - >"$E2E_TMP/$1.ppm" || e2e_fail "grim could not read the output"; }
runs() { wl_runs "$E2E_TMP/$1.ppm" "$2"; }
# no_desktop NAME: fails when any pixel of the shot has the desktop's colour.
no_desktop() {
    local w h count
    read -r w h count _ <<<"$(runs "$1" 13a57e)"
    [ "$count" = 0 ] || e2e_fail "$1: $count pixels of the desktop show on the $w x $h output"
}

# prompt CASE WIDTH HEIGHT RATIO: a key brings the prompt; the shot is WIDTH x HEIGHT device pixels
# with no desktop pixel, and the prompt's navy frame (its longest row and column) stands wholly
# inside, centred within 2 pixels, RATIO times as wide and high as at the start (within 6 %). The
# saver's bands go on behind the prompt and may carry pieces of it elsewhere: only its frame
# counts. Esc puts it away again.
prompt() {
    local name=$1 want_w=$2 want_h=$3 ratio=$4 w h count l r t b
    wl_type x
    e2e_still_running 0.5 || e2e_fail "$name: a key ended the protected saver (exit $E2E_RC)"
    shot "$name"
    read -r w h _ <<<"$(runs "$name" 000080)"
    [ "$w $h" = "$want_w $want_h" ] || e2e_fail "$name: the output is $w x $h device pixels, expected $want_w x $want_h"
    no_desktop "$name"
    wl_dialog_centred "$name: the prompt" "$E2E_TMP/$name.ppm"
    if [ -n "$ratio" ]; then
        awk -v pw="$DIALOG_W" -v ph="$DIALOG_H" -v w0="$PROMPT_W" -v h0="$PROMPT_H" -v k="$ratio" \
            'BEGIN { ew = w0 * k; eh = h0 * k; exit !(pw > ew * 0.94 && pw < ew * 1.06 && ph > eh * 0.94 && ph < eh * 1.06) }' ||
            e2e_fail "$name: the prompt is $DIALOG_W x $DIALOG_H, expected $ratio times $PROMPT_W x $PROMPT_H"
    else
        PROMPT_W=$DIALOG_W PROMPT_H=$DIALOG_H
    fi
    e2e_pass "$name: the prompt ($DIALOG_W x $DIALOG_H) stands whole and centred on the $w x $h output, no desktop pixel"
    if [ -n "${NOTICE:-}" ]; then
        # A wrong password: the notice stands whole on the output in its turn.
        wl_type falsch -k Return
        e2e_still_running 0.8 || e2e_fail "$name: a wrong password ended the saver (exit $E2E_RC)"
        shot "$name-notice"
        read -r w h count l r t b <<<"$(runs "$name-notice" 000080)"
        echo "$name: the notice's frame across $l-$r, down $t-$b"
        no_desktop "$name-notice"
        [ "$count" -gt 0 ] && [ "$l" -gt 0 ] && [ "$t" -gt 0 ] && [ "$r" -lt "$w" ] && [ "$b" -lt "$h" ] ||
            e2e_fail "$name: the notice is not wholly on the output ($l-$r, $t-$b on $w x $h)"
        # The notice stands where the module puts it, a little below and right of the prompt.
        [ "$l" -lt $((w / 2)) ] && [ "$r" -gt $((w / 2)) ] && [ "$t" -lt $((h / 2)) ] && [ "$b" -gt $((h / 2)) ] ||
            e2e_fail "$name: the notice is away from the output's middle ($l-$r, $t-$b on $w x $h)"
        e2e_pass "$name: the notice ($((r - l)) x $((b - t))) stands whole on the output, over its middle"
        wl_type -k Return
    else
        wl_type -k Escape
    fi
    e2e_still_running 0.5 || e2e_fail "$name: the saver ended as the prompt went (exit $E2E_RC)"
}

# change CASE SWAYMSG-ARGS...: changes the output during the lock; a moment later no pixel of the
# desktop shows and the run goes on.
change() {
    local name=$1
    shift
    wl_swaymsg output HEADLESS-1 "$@" >/dev/null || e2e_fail "$name: swaymsg output HEADLESS-1 $* failed"
    sleep 1.5
    shot "$name-after"
    no_desktop "$name-after"
    e2e_still_running 0.1 || e2e_fail "$name: the change ended the protected saver (exit $E2E_RC)"
}

prompt "scale 1" 1200 900 ""
change "scale 2" scale 2
prompt "scale 2" 1200 900 2
change "scale 1.5" scale 1.5
NOTICE=1 prompt "scale 1.5" 1200 900 1.5
change "scale 1" scale 1
change "mode" mode 1600x1200
prompt "mode 1600x1200" 1600 1200 1
wl_as_user "$WL_PROBE" locked || e2e_fail "the compositor's lock was let go during the changes"

wl_type x
e2e_still_running 1 || e2e_fail "a key ended the protected saver (exit $E2E_RC)"
wl_type geheim -k Return
e2e_wait_exit 5 || e2e_fail "the right password did not end the saver after the changes"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after the right password, expected 0"
e2e_pass "the right password ends the run after the changes"
