#!/usr/bin/env bash
# The saver starts from the desktop as it was: the root window's picture is captured before the
# cover window is shown and is what the first recorded frame holds; the picture given with
# --desktop is what the screen shows. Run with and without the MIT-SHM extension, so that both the
# shared-memory path and plain XGetImage/XPutImage are exercised.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

check_run() {  # LABEL
    "$PROBE" paint-root 336699
    e2e_start_saver --ticks=1 --record="$E2E_TMP/frames-$1" --seed=2 /s
    e2e_wait_exit 5 || e2e_fail "$1: one tick did not end the run"
    [ "$E2E_RC" = 0 ] || e2e_fail "$1: exit code $E2E_RC"
    local frame=$E2E_TMP/frames-$1/frame-00001.png desktop=0 point pixel
    for point in "5 5" "600 10" "320 240" "10 470" "630 470"; do
        pixel=$("$PROBE" png-pixel "$frame" $point) || e2e_fail "$1: cannot read $frame"
        case $pixel in
            336699) desktop=$((desktop + 1)) ;;
            000000) ;;
            *) e2e_fail "$1: pixel $pixel at $point is neither the desktop's nor black" ;;
        esac
    done
    [ "$desktop" -ge 3 ] || e2e_fail "$1: the first frame does not show the captured desktop"
    e2e_pass "$1: the first frame shows the captured desktop"

    "$PROBE" solid-png "$E2E_TMP/red.png" 640 480 ff0000
    e2e_start_saver --desktop="$E2E_TMP/red.png" /s
    e2e_wait_covered 5
    pixel=$("$PROBE" pixel 320 240)
    case $pixel in
        ff0000 | 000000) e2e_pass "$1: the screen shows the saver's picture" ;;
        *) e2e_fail "$1: pixel $pixel is neither the picture's red nor black" ;;
    esac
    xdotool key a
    e2e_wait_exit 1 || e2e_fail "$1: a key did not end the saver"
    [ "$E2E_RC" = 0 ] || e2e_fail "$1: exit code $E2E_RC"
}

e2e_start_x 640 480
check_run shared-memory
kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null || true

E2E_XVFB_ARGS="-extension MIT-SHM"
e2e_start_x 640 480
xdpyinfo | grep -q MIT-SHM && e2e_fail "the server still offers MIT-SHM"
check_run plain
