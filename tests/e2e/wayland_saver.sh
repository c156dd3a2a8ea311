#!/usr/bin/env bash
# The saver on a Wayland compositor (headless sway): its overlay covers the output with its own
# pixels, not the desktop's, and takes the keyboard from the desktop's window; the first frame
# holds the desktop read through screencopy; a pointer move of up to 3 pixels keeps it running,
# 5 pixels, a click, the wheel and a key end it with 0; SIGTERM, SIGINT and SIGHUP end it with 0
# and leave nothing covered; a second "/s" ends at once; the compositor's end ends it with 1 and
# one line in the program's name.
source "$(dirname "$0")/../../scripts/e2e_wayland.sh"
wl_each_compositor "$@"

wl_start_sway 640 480
wl_start_desktop ff0000
wl_start_pointer
wl_pointer move 320 240
"$PROBE" solid-png "$E2E_TMP/black.png" 640 480 000000 || e2e_fail "cannot write the test picture"
wl_own "$E2E_TMP/black.png"
[ "$(wl_pixel 100 100)" = ff0000 ] || e2e_fail "the desktop window does not show: $(wl_pixel 100 100)"
# The compositor draws the pointer into the output's picture: at its hot spot grim sees it.
[ "$(wl_pixel 320 240)" != ff0000 ] || e2e_fail "grim does not see the pointer over the desktop"

start_covered() {  # ARGS...
    RUNS=$((${RUNS:-0} + 1))
    local frames=$E2E_TMP/frames-$RUNS started
    wl_frames "$frames" 1
    started=$(date +%s%N)
    wl_start_saver --desktop="$E2E_TMP/black.png" --record="$frames" "$@" /s
    e2e_wait_frame "$frames" 1 10
    COVERED_MS=$(( ($(date +%s%N) - started) / 1000000 ))
    local corner
    for corner in "0 0" "639 0" "100 100" "0 479" "639 479"; do
        [ "$(wl_pixel $corner)" = 000000 ] || e2e_fail "the output is not covered at $corner: $(wl_pixel $corner)"
    done
    [ "$(wl_pixel 320 240)" = 000000 ] || e2e_fail "the pointer shows over the cover: $(wl_pixel 320 240)"
}

expect_end() {  # WHAT
    e2e_wait_exit 2 || e2e_fail "$1 did not end the saver within 2 seconds"
    [ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after $1, expected 0"
    [ "$(wl_pixel 100 100)" = ff0000 ] || e2e_fail "after $1 the desktop does not show again: $(wl_pixel 100 100)"
    e2e_pass "$1 ends the saver with 0 and uncovers the output"
}

start_covered
e2e_pass "the overlay covers the output with the saver's pixels, the pointer hidden (first tick after $COVERED_MS ms)"
wl_type x
expect_end "a key"
[ "$(wl_desktop_keys)" = 0 ] || e2e_fail "the desktop window got the key meant for the saver"
e2e_pass "the key went to the saver, not to the desktop window"

start_covered
wl_pointer move 322 241
e2e_still_running 0.8 || e2e_fail "a 3-pixel move ended the saver (exit $E2E_RC)"
e2e_pass "a 3-pixel move keeps it running"
wl_pointer move 327 241
expect_end "a 5-pixel move"
wl_pointer move 320 240

# Each is the first event after the cover mapped under the resting pointer: it wakes all the
# same (sway 1.10 would keep the pointer's enter back until then, and drop the click).
for what in "click left" "click right" "wheel"; do
    start_covered
    wl_pointer $what
    expect_end "$what"
done

# Without --desktop the first frame is the desktop as screencopy read it.
wl_frames "$E2E_TMP/capture" 1
wl_start_saver --ticks=1 --record="$E2E_TMP/capture" --seed=2 /s
e2e_wait_frame "$E2E_TMP/capture" 1 10
e2e_wait_exit 5 || e2e_fail "one tick did not end the run"
desktop=0
for point in "5 5" "600 10" "320 240" "10 470" "630 470"; do
    pixel=$("$PROBE" png-pixel "$E2E_TMP/capture/got-1.png" $point) || e2e_fail "cannot read the first frame"
    case $pixel in
        ff0000) desktop=$((desktop + 1)) ;;
        000000) ;;
        *) e2e_fail "pixel $pixel at $point is neither the desktop's nor black" ;;
    esac
done
[ "$desktop" -ge 3 ] || e2e_fail "the first frame does not show the captured desktop"
e2e_pass "the first frame shows the desktop read through screencopy"

for sig in TERM INT HUP; do
    start_covered
    kill -"$sig" "$SAVER_PID"
    expect_end "SIG$sig"
done

# A second "/s" while one runs ends at once with 0 and leaves the first one covering. The first
# is no recording run (a recording is a tool, it stops no saver), so no frame tells when it
# covers: the output's picture does.
wl_start_saver --desktop="$E2E_TMP/black.png" /s
first_pid=$SAVER_PID first_fd=$SAVER_FD
for _ in $(seq 100); do
    [ "$(wl_pixel 100 100)" = 000000 ] && break
    sleep 0.05
done
[ "$(wl_pixel 100 100)" = 000000 ] || e2e_fail "the first saver did not cover the output"
wl_start_saver /s
e2e_wait_exit 2 || e2e_fail "the second /s did not end at once"
[ "$E2E_RC" = 0 ] || e2e_fail "the second /s ended with $E2E_RC, expected 0"
e2e_still_running 0.3 "$first_pid" "$first_fd" || e2e_fail "the first saver ended (exit $E2E_RC)"
[ "$(wl_pixel 100 100)" = 000000 ] || e2e_fail "the first saver's cover is gone: $(wl_pixel 100 100)"
wl_type x
e2e_wait_exit 2 "$first_pid" "$first_fd" || e2e_fail "a key did not end the first saver"
[ "$E2E_RC" = 0 ] || e2e_fail "the first saver ended with $E2E_RC"
e2e_pass "a second /s ends at once with 0; the first still covers and wakes on a key"

# The compositor going away ends the run with 1 and one line that begins with the program's name.
wl_start_saver --desktop="$E2E_TMP/black.png" /s
for _ in $(seq 100); do
    [ "$(wl_pixel 100 100)" = 000000 ] && break
    sleep 0.05
done
[ "$(wl_pixel 100 100)" = 000000 ] || e2e_fail "the saver did not cover the output"
: >"$E2E_TMP/saver.err"
wl_end_compositor
e2e_wait_exit 5 || e2e_fail "the saver outlived the compositor"
[ "$E2E_RC" = 1 ] || e2e_fail "the compositor's end ended the saver with $E2E_RC, expected 1"
grep -qx 'korvane-bitmap6: lost the connection to the Wayland compositor' "$E2E_TMP/saver.err" ||
    e2e_fail "the saver did not say that it lost the compositor"
e2e_pass "the compositor's end ends the saver with 1 and one line in the program's name"
