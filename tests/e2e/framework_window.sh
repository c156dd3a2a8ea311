#!/usr/bin/env bash
# Framework mode: the saver runs inside a window that a screen-saver framework made, starts from
# the framework's screenshot (the window's own, else the root's part under the window, else what
# the window shows), selects no input there, grabs nothing, follows resizing and ends with 0 on
# SIGTERM or when the window goes.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_start_x 640 480
"$PROBE" paint-root 336699
# Ticks a second apart and no intro: after one tick only the band's first rows are black.
e2e_profile Speed=1000 introType=-3

expect_pixel() {  # WINDOW X Y RGB WHAT
    local got
    got=$("$PROBE" window-pixel "$1" "$2" "$3") || e2e_fail "cannot read the pixel of $1"
    [ "$got" = "$4" ] || e2e_fail "$5: pixel $2,$3 of window $1 is $got, expected $4"
}

expect_frame_pixel() {  # FILE X Y RGB WHAT
    local got
    got=$("$PROBE" png-pixel "$1" "$2" "$3") || e2e_fail "cannot read $1"
    [ "$got" = "$4" ] || e2e_fail "$5: frame pixel $2,$3 is $got, expected $4"
}

one_tick() {  # LABEL ARGS...: a run of one tick, recorded
    local label=$1
    shift
    e2e_start_saver --ticks=1 --record="$E2E_TMP/$label" "$@"
    e2e_wait_exit 10 || e2e_fail "$label: one tick did not end the run"
    [ "$E2E_RC" = 0 ] || e2e_fail "$label: exit code $E2E_RC"
}

# Windows side by side (pixels of a window another one covers are undefined). W1: 320 x 240 at
# the top left corner, green, with a magenta square in its middle.
W1=$("$PROBE" make-window 0 0 320 240 00ff00)

one_tick plain --window-id="$W1"
expect_frame_pixel "$E2E_TMP/plain/frame-00001.png" 40 120 00ff00 "no screenshot"
expect_frame_pixel "$E2E_TMP/plain/frame-00001.png" 160 120 ff00ff "no screenshot"
"$PROBE" png-pixel "$E2E_TMP/plain/frame-00001.png" 319 239 >/dev/null || e2e_fail "the screen is not the window's size"
"$PROBE" png-pixel "$E2E_TMP/plain/frame-00001.png" 320 240 >/dev/null 2>&1 && e2e_fail "the screen is larger than the window"
e2e_pass "without a screenshot the saver starts from what the window shows, at the window's size"

"$PROBE" screenshot "$W1" 320 240 0000ff ffff00
one_tick own --window-id="$W1"
expect_pixel "$W1" 40 120 0000ff "the window's screenshot"
expect_pixel "$W1" 280 120 ffff00 "the window's screenshot"
expect_frame_pixel "$E2E_TMP/own/frame-00001.png" 40 120 0000ff "the window's screenshot"
e2e_pass "the window's own screenshot is the first frame"

# The root's screenshot covers the whole screen; a window shows the part at its own place.
W2=$("$PROBE" make-window 320 240 320 240 00ff00)
"$PROBE" screenshot root 960 480 cc0000 00cccc
one_tick rooted --window-id="$W2"
expect_pixel "$W2" 100 120 cc0000 "the root's screenshot left of x 480"
expect_pixel "$W2" 300 120 00cccc "the root's screenshot right of x 480"
one_tick preferred --window-id="$W1"
expect_pixel "$W1" 40 120 0000ff "the window's own screenshot before the root's"
e2e_pass "the root's screenshot is used at the window's place, after the window's own"

# The variable names the window, as the framework starts its savers with --root.
W3=$("$PROBE" make-window 0 300 200 100 00ff00)
"$PROBE" screenshot "$W3" 200 100 123456 123456
export XSCREENSAVER_WINDOW=$W3
one_tick variable --root
unset XSCREENSAVER_WINDOW
expect_pixel "$W3" 100 80 123456 "the window \$XSCREENSAVER_WINDOW names"
e2e_pass "--root draws in the window \$XSCREENSAVER_WINDOW names"

# A live run: input ends nothing, nothing is grabbed or covered, resizing is followed.
e2e_frame_points "$E2E_TMP/live" 1 2 3
e2e_start_saver --record="$E2E_TMP/live" --window-id="$W1"
e2e_wait_frame "$E2E_TMP/live" 1 10
[ "$("$PROBE" input-mask "$W1")" = 0 ] || e2e_fail "input events are selected on the framework's window"
"$PROBE" grab-free || e2e_fail "keyboard or pointer is grabbed"
"$PROBE" covered && e2e_fail "a window of its own covers the screen"
xdotool mousemove 150 150 mousemove 400 300 key a click 1
e2e_still_running 1.5 || e2e_fail "input ended the run (exit $E2E_RC)"
e2e_pass "input ends nothing; no grab, no cover window, no input selected"

"$PROBE" resize "$W1" 480 360
e2e_wait_frame "$E2E_TMP/live" 2 10
expect_pixel "$W1" 400 100 000000 "right of the starting size"
expect_pixel "$W1" 250 300 000000 "below the starting size"
"$PROBE" resize "$W1" 100 80
e2e_wait_frame "$E2E_TMP/live" 3 10
e2e_pass "a resized window keeps the starting picture, black beyond it"

kill -TERM "$SAVER_PID"
e2e_wait_exit 1 || e2e_fail "SIGTERM did not end the run within a second"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after SIGTERM, expected 0"
e2e_pass "SIGTERM ends the run at once with 0"

e2e_frame_points "$E2E_TMP/gone" 1
e2e_start_saver --record="$E2E_TMP/gone" --window-id="$W2"
e2e_wait_frame "$E2E_TMP/gone" 1 10
"$PROBE" destroy "$W2"
e2e_wait_exit 2 || e2e_fail "the run went on after its window was destroyed"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after the window went, expected 0"
e2e_pass "the run ends with 0 when the framework destroys the window"

e2e_start_saver --window-id=0x7fffff0
e2e_wait_exit 5 || e2e_fail "a window that does not exist did not end the run"
[ "$E2E_RC" = 1 ] || e2e_fail "exit code $E2E_RC for a missing window, expected 1"
grep -q "there is no X window 0x7fffff0" "$E2E_TMP/saver.err" || e2e_fail "no clear message for a missing window"
e2e_pass "a missing window ends the run with 1 and one line"

# --root without the variable: the root window is the screen, its screenshot the picture; the
# root's own background comes back at the end.
e2e_frame_points "$E2E_TMP/root" 1
e2e_start_saver --record="$E2E_TMP/root" --root
e2e_wait_frame "$E2E_TMP/root" 1 10
expect_pixel root 400 100 cc0000 "the root window"
expect_pixel root 500 100 00cccc "the root window"
"$PROBE" covered && e2e_fail "a window of its own covers the screen"
"$PROBE" grab-free || e2e_fail "keyboard or pointer is grabbed"
kill -TERM "$SAVER_PID"
e2e_wait_exit 1 || e2e_fail "SIGTERM did not end the root run within a second"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after SIGTERM on the root, expected 0"
expect_pixel root 400 100 336699 "the root's background after the run"
e2e_pass "--root alone draws on the root window and gives it its background back"

# Without MIT-SHM (a remote display) the window's picture is read and sent with plain requests.
kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null || true
E2E_XVFB_ARGS="-extension MIT-SHM"
e2e_start_x 640 480
W4=$("$PROBE" make-window 0 0 320 240 00ff00)
one_tick plain-noshm --window-id="$W4"
expect_frame_pixel "$E2E_TMP/plain-noshm/frame-00001.png" 160 120 ff00ff "no screenshot, no MIT-SHM"
"$PROBE" screenshot "$W4" 320 240 0000ff ffff00
one_tick own-noshm --window-id="$W4"
expect_pixel "$W4" 40 120 0000ff "the window's screenshot without MIT-SHM"
expect_pixel "$W4" 280 120 ffff00 "the window's screenshot without MIT-SHM"
e2e_pass "without MIT-SHM the window's contents and screenshot are read and shown as well"
