#!/usr/bin/env bash
# Started as other tools start it: a settings program's preview (`--root --window-id ID`, two
# words), no display at all, and a stale $WAYLAND_DISPLAY beside a working X display.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_start_x 640 480
# Black at once and a slow band: a second after the start the window is black below the band.
e2e_profile Speed=1000 introType=-2
W=$("$PROBE" make-window 0 0 320 240 00ff00)
# The exact words of the settings program; the helper's own options are dropped, the profile
# comes from the variable instead.
E2E_SAVER_PREFIX=(env KORVANE_PROFILE_DIR="$E2E_TMP/profile" bash -c 'shift 2; exec "$0" "$@"')
e2e_start_saver --root --window-id "$W"
E2E_SAVER_PREFIX=()
e2e_still_running 1.5 || e2e_fail "the preview ended at once (exit $E2E_RC)"
got=$("$PROBE" window-pixel "$W" 160 200) || e2e_fail "cannot read the window"
[ "$got" = 000000 ] || e2e_fail "the preview did not draw in window $W: pixel 160,200 is $got"
kill -TERM "$SAVER_PID"
e2e_wait_exit 2 || e2e_fail "SIGTERM did not end the preview"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after SIGTERM, expected 0"
[ ! -s "$E2E_TMP/saver.err" ] || e2e_fail "the preview wrote: $(cat "$E2E_TMP/saver.err")"
e2e_pass "--root --window-id $W (two words) runs the saver in the window"

# Neither $DISPLAY nor $WAYLAND_DISPLAY (nor a wayland-0 socket): every mode says so in one line.
mkdir -p "$E2E_TMP/empty-runtime"
bare() {  # bare ARGS...: the program with no display in its environment
    local rc=0
    env -i PATH="$PATH" ASAN_OPTIONS=detect_leaks=0 XDG_RUNTIME_DIR="$E2E_TMP/empty-runtime" \
        KORVANE_PROFILE_DIR="$E2E_TMP/profile" "$E2E_PROGRAM" "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || rc=$?
    return "$rc"
}
no_display="korvane-bitmap6: no display to run on: neither \$DISPLAY nor \$WAYLAND_DISPLAY is set (--backend=headless runs without one)"
for mode in /s /c -s s /p ""; do
    rc=0
    if [ -n "$mode" ]; then bare "$mode" || rc=$?; else bare || rc=$?; fi
    [ "$rc" = 1 ] || e2e_fail "'$mode' without a display: exit code $rc, expected 1"
    [ "$(cat "$E2E_TMP/err")" = "$no_display" ] || e2e_fail "'$mode' without a display said: $(cat "$E2E_TMP/err")"
    [ ! -s "$E2E_TMP/out" ] || e2e_fail "'$mode' without a display wrote to standard output"
done
e2e_pass "without a display /s, /c, -s, s, /p and no switch end with 1 and one line"
for answer in --help --version; do
    bare "$answer" || e2e_fail "$answer without a display failed"
    [ -s "$E2E_TMP/out" ] && [ ! -s "$E2E_TMP/err" ] || e2e_fail "$answer without a display printed nothing"
done
e2e_pass "--help and --version answer without a display"

# A compositor named but not there: the X display is used, and one line says why.
rc=0
WAYLAND_DISPLAY=korvane-none XDG_RUNTIME_DIR=$E2E_TMP "$E2E_PROGRAM" --profile-dir="$E2E_TMP/profile" --ticks=1 \
    --record="$E2E_TMP/fallback" /s >"$E2E_TMP/out" 2>"$E2E_TMP/err" || rc=$?
[ "$rc" = 0 ] || e2e_fail "a stale \$WAYLAND_DISPLAY beside $DISPLAY: exit code $rc ($(cat "$E2E_TMP/err"))"
[ "$(cat "$E2E_TMP/err")" = "korvane-bitmap6: no Wayland compositor answers at 'korvane-none'; using the X display" ] ||
    e2e_fail "a stale \$WAYLAND_DISPLAY: said '$(cat "$E2E_TMP/err")'"
[ -f "$E2E_TMP/fallback/frame-00001.png" ] || e2e_fail "the fallback run recorded no frame"
e2e_pass "a stale \$WAYLAND_DISPLAY falls back to \$DISPLAY with one line"

# Neither answers: the fallback's line, then the display's own failure, and 1.
rc=0
env -i PATH="$PATH" ASAN_OPTIONS=detect_leaks=0 XDG_RUNTIME_DIR="$E2E_TMP" WAYLAND_DISPLAY=korvane-none DISPLAY=:4999 \
    "$E2E_PROGRAM" --profile-dir="$E2E_TMP/profile" /s >"$E2E_TMP/out" 2>"$E2E_TMP/err" || rc=$?
[ "$rc" = 1 ] || e2e_fail "neither display answers: exit code $rc, expected 1"
[ "$(tail -n 1 "$E2E_TMP/err")" = "korvane-bitmap6: cannot open the X display ':4999'" ] ||
    e2e_fail "neither display answers: said '$(cat "$E2E_TMP/err")'"
e2e_pass "when neither answers, the X display's failure ends it with 1"
