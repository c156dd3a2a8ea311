#!/usr/bin/env bash
# Outputs that come and go while the saver covers: a new output is covered at once (black, since
# it lies beyond the screen the run started with), so a window put on it never shows; an output
# that goes away is let go, and the saver goes on and still ends on a key. Unprotected (overlay
# covers) and protected (the session lock's surfaces, or the overlay under the inhibitor).
# sway makes a new headless output and unplugs it; labwc, which cannot make one, starts with a
# second output switched off and switches it on and off again (its clients see it come and go),
# and puts the new window where it likes (on the output under its pointer, the first).
source "$(dirname "$0")/../../scripts/e2e_wayland.sh"
wl_each_compositor "$@"

if [ "$WL_KIND" = sway ]; then
    wl_start_sway 640 480
else
    wl_start_sway 640 480 2
    wl_tool wlr-randr --output HEADLESS-2 --off || e2e_fail "labwc could not switch HEADLESS-2 off"
fi
wl_start_desktop ff0000
"$PROBE" solid-png "$E2E_TMP/black.png" 640 480 000000 || e2e_fail "cannot write the test picture"
wl_own "$E2E_TMP/black.png"
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The pixels of the new output that are looked at: corners, middle, and beside its left edge.
new_output_pixels() {
    local point
    for point in "640 0" "641 240" "960 240" "1279 0" "1279 479" "700 400"; do wl_pixel $point; done | tr '\n' ' '
}

n=1
for protection in 0 1; do
    if [ "$protection" = 1 ]; then e2e_protected_profile; else e2e_profile PWProtected=0; fi
    wl_own "$E2E_TMP/profile"
    [ "$WL_KIND" != sway ] || n=$((n + 1))
    [ "$WL_KIND" = sway ] || n=2
    wl_frames "$E2E_TMP/frames-$protection" 1
    wl_start_saver --desktop="$E2E_TMP/black.png" --record="$E2E_TMP/frames-$protection" /s
    e2e_wait_frame "$E2E_TMP/frames-$protection" 1 10
    [ "$(wl_pixel 100 100)" = 000000 ] || e2e_fail "protection $protection: not covered: $(wl_pixel 100 100)"

    # The new output: placed right of the first, as large; then a window of its own on it.
    if [ "$WL_KIND" = sway ]; then
        wl_swaymsg create_output >/dev/null || e2e_fail "sway made no new output"
        added=$(now_ms)
        wl_swaymsg "output HEADLESS-$n mode 640x480 position 640 0" >/dev/null
    else
        added=$(now_ms)
        wl_tool wlr-randr --output HEADLESS-2 --on --custom-mode 640x480 --pos 640,0 ||
            e2e_fail "labwc could not switch HEADLESS-2 on"
    fi
    black=$(printf '000000 %.0s' 1 2 3 4 5 6)
    # One pixel while waiting (a grim each), all of them once it is black.
    until [ "$(wl_pixel 960 240)" = 000000 ]; do
        [ $(($(now_ms) - added)) -lt 5000 ] || e2e_fail "protection $protection: the new output is not covered: $(new_output_pixels)"
    done
    COVER_MS=$(($(now_ms) - added))
    [ "$(new_output_pixels)" = "$black" ] || e2e_fail "protection $protection: the new output is not all covered: $(new_output_pixels)"
    [ "$WL_KIND" != sway ] || wl_swaymsg "focus output HEADLESS-$n" >/dev/null
    fifo=$E2E_TMP/window-$protection.fifo
    mkfifo "$fifo"
    exec {WIN_FD}<>"$fifo"
    rm -f "$fifo"
    wl_prefix
    "${WL_PREFIX[@]}" "$WL_PROBE" desktop 00ff00 >&"$WIN_FD" 2>>"$E2E_TMP/probe.err" &
    E2E_PIDS+=($!)
    window_pid=$!
    read -r -t 10 -u "$WIN_FD" line && [ "$line" = ready ] || e2e_fail "the window on the new output did not show"
    [ "$(new_output_pixels)" = "$black" ] || e2e_fail "protection $protection: the window on the new output shows: $(new_output_pixels)"
    [ "$(wl_pixel 100 100)" = 000000 ] || e2e_fail "protection $protection: the first output shows: $(wl_pixel 100 100)"
    e2e_still_running 0.2 || e2e_fail "protection $protection: the new output ended the saver (exit $E2E_RC)"
    e2e_pass "protection $protection: a new output is covered (black seen by grim after $COVER_MS ms) and its window does not show"

    # Gone again: the saver lets its cover go and runs on. sway 1.7 cannot unplug a headless
    # output; disabled, it is gone for the clients all the same.
    if [ "$WL_KIND" = sway ]; then
        wl_swaymsg "output HEADLESS-$n unplug" >/dev/null 2>&1 || wl_swaymsg "output HEADLESS-$n disable" >/dev/null ||
            e2e_fail "sway could not take HEADLESS-$n away"
    else
        wl_tool wlr-randr --output HEADLESS-2 --off || e2e_fail "labwc could not switch HEADLESS-2 off"
    fi
    e2e_still_running 0.5 || e2e_fail "protection $protection: the unplugged output ended the saver (exit $E2E_RC)"
    [ "$(wl_pixel 100 100)" = 000000 ] || e2e_fail "protection $protection: uncovered after the unplug: $(wl_pixel 100 100)"
    kill "$window_pid" 2>/dev/null || true
    if [ "$protection" = 1 ]; then
        wl_type x
        e2e_still_running 0.6 || e2e_fail "a key ended the protected saver (exit $E2E_RC)"
        wl_type geheim -k Return
    else
        wl_type x
    fi
    e2e_wait_exit 3 || e2e_fail "protection $protection: the saver did not end after the unplug"
    [ "$E2E_RC" = 0 ] || e2e_fail "protection $protection: exit code $E2E_RC, expected 0"
    # The gone output's workspace came to the first output: back to the desktop's.
    [ "$WL_KIND" != sway ] || wl_swaymsg "workspace number 1" >/dev/null
    [ "$(wl_pixel 100 100)" = ff0000 ] || e2e_fail "protection $protection: the desktop does not show again: $(wl_pixel 100 100)"
    e2e_pass "protection $protection: an unplugged output is let go; the saver runs on and ends with 0"
done
