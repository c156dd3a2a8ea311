#!/usr/bin/env bash
# The previous instance is only a live saver that answers for this display: a lock held by
# another program, a protected saver on another display and a recording run never keep "/s"
# from covering and locking; a frozen saver's lock does not either (it says what it found).
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_start_x 640 480
DISPLAY_B=$DISPLAY
claims=$E2E_TMP/korvane-scrnsave

# covers_b WHAT: the /s just started covers display B with the saver's picture, not the desktop.
covers_b() {
    e2e_wait_covered 5
    [ "$("$PROBE" pixel 10 10)" != 336699 ] || e2e_fail "$1: the desktop shows through the cover"
    "$PROBE" grab-free && e2e_fail "$1: the saver does not hold the keyboard and pointer"
    e2e_pass "$1: /s covers and grabs"
}

# ends_by_key WHAT: the usual wake of an unprotected saver ends it with 0.
ends_by_key() {
    xdotool key Escape
    e2e_wait_exit 2 || e2e_fail "$1: a key did not end the saver"
    [ "$E2E_RC" = 0 ] || e2e_fail "$1: exit $E2E_RC after a key, expected 0"
    "$PROBE" covered && e2e_fail "$1: the cover stayed after the end"
    e2e_pass "$1: a key ends it with 0"
}

"$PROBE" paint-root 336699
"$PROBE" solid-png "$E2E_TMP/black.png" 640 480 000000 || e2e_fail "cannot write the test picture"

# A first run makes the claim's files; then another program holds the display's lock, and the
# old per-user lock file, and answers nothing.
e2e_start_saver --desktop="$E2E_TMP/black.png" /s
covers_b "first run"
ends_by_key "first run"
lockfile=$(ls "$claims"/*.lock)
[ "$(stat -c %a "$claims")" = 700 ] || e2e_fail "the claim folder is not 0700"
exec {hold}< <(flock "$lockfile" flock "$E2E_TMP/korvane-scrnsave.lock" sh -c 'echo $$; exec sleep 60')
read -r -t 5 -u "$hold" holder || e2e_fail "the foreign holder did not take the locks"
E2E_PIDS+=("$holder")
: >"$E2E_TMP/saver.err"
e2e_start_saver --desktop="$E2E_TMP/black.png" /s
covers_b "foreign holder"
grep -q "is held, but no saver answers" "$E2E_TMP/saver.err" || e2e_fail "nothing said of the held lock"
e2e_pass "foreign holder: the program says what it found"
ends_by_key "foreign holder"
kill "$holder"

# beside_a WHAT ARGS...: a run on display A with ARGS does not stop /s on B, and goes on.
beside_a() {
    local what=$1 a_pid a_fd
    shift
    export DISPLAY=$DISPLAY_A
    e2e_start_saver "$@" /s
    e2e_wait_covered 5
    a_pid=$SAVER_PID a_fd=$SAVER_FD
    export DISPLAY=$DISPLAY_B
    e2e_start_saver --desktop="$E2E_TMP/black.png" --profile-dir="$E2E_TMP/open" /s
    covers_b "$what on another display"
    ends_by_key "$what on another display"
    e2e_still_running 0.2 "$a_pid" "$a_fd" || e2e_fail "$what on display A ended (exit $E2E_RC)"
    kill "$a_pid"
    e2e_wait_exit 5 "$a_pid" "$a_fd" || e2e_fail "$what on display A did not end on SIGTERM"
}

e2e_start_x 320 240
DISPLAY_A=$DISPLAY
e2e_protected_profile
beside_a "a protected saver"
beside_a "an unprotected recording run" --record="$E2E_TMP/frames" --profile-dir="$E2E_TMP/open"

# A frozen saver of B answers nobody: the next /s does not take it for a live one. Its cover
# and grabs stay, so the new run cannot grab and says so (exit 1), with the screen still covered.
e2e_start_saver --profile-dir="$E2E_TMP/open" /s
e2e_wait_covered 5
f_pid=$SAVER_PID f_fd=$SAVER_FD
kill -STOP "$f_pid"
: >"$E2E_TMP/saver.err"
e2e_start_saver /s
e2e_wait_exit 10 || e2e_fail "the run beside a frozen saver did not end"
[ "$E2E_RC" != 0 ] || e2e_fail "the run beside a frozen saver ended with 0 as if it had locked"
grep -q "no saver answers" "$E2E_TMP/saver.err" || e2e_fail "nothing said of the frozen saver"
"$PROBE" covered || e2e_fail "the frozen saver's cover is gone"
e2e_pass "frozen saver: the next /s is not stopped by it, fails to grab and says so (exit $E2E_RC)"
kill -CONT "$f_pid"
SAVER_PID=$f_pid SAVER_FD=$f_fd
ends_by_key "the thawed saver"
