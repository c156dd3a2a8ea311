#!/usr/bin/env bash
# The lock is a program of its own: "/s" on a real display, protected or not and a protected
# recording too, becomes korvane-locker (the same process, exec'd), which loads no font or PNG
# library and runs the saver as korvane-bitmap6 beside it. A program without its locker says so
# on one line, ends with 1 and covers nothing.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

BUILD=$(cd "$(dirname "$E2E_PROGRAM")" && pwd -P)
e2e_start_x 640 480

# locker_check WHAT: SAVER_PID is the locker, with the saver process under it.
locker_check() {
    local exe saver
    exe=$(readlink "/proc/$SAVER_PID/exe")
    [ "$exe" = "$BUILD/korvane-locker" ] || e2e_fail "$1: the run is $exe, not the locker"
    grep -qE 'libfreetype|libfontconfig|libpng' "/proc/$SAVER_PID/maps" && e2e_fail "$1: the locker maps a font or PNG library"
    saver=$(e2e_saver_process) || e2e_fail "$1: no saver process under the locker"
    [ "$(readlink "/proc/$saver/exe")" = "$BUILD/korvane-bitmap6" ] || e2e_fail "$1: the saver process is not the program"
    e2e_pass "$1: the locker holds the display, loads no font or PNG library and runs the saver beside it"
}

e2e_start_saver /s
e2e_wait_covered 5
locker_check "an unprotected saver"
kill -TERM "$SAVER_PID"
e2e_wait_exit 3 || e2e_fail "SIGTERM did not end the locker"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after SIGTERM, expected 0"

e2e_protected_profile
e2e_frame_points "$E2E_TMP/frames" 2
e2e_start_saver --seed=1 --record="$E2E_TMP/frames" /s
e2e_wait_covered 5
locker_check "a protected recording"
e2e_wait_frame "$E2E_TMP/frames" 2 10
e2e_pass "the saver process records the frames of a protected recording"
e2e_unlock "a protected recording"

# The program alone, without its locker beside it (nor one installed): nothing is covered.
alone=$E2E_TMP/alone
mkdir -p "$alone"
cp "$E2E_PROGRAM" "$alone/korvane-bitmap6"
installed=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BUILD/CMakeCache.txt")/libexec/korvane-bitmap6/korvane-locker
if [ -e "$installed" ]; then
    echo "note: $installed is installed; the missing locker is not tried"
else
    rc=0
    XDG_RUNTIME_DIR=$E2E_TMP "$alone/korvane-bitmap6" --profile-dir="$E2E_TMP/profile" /s 2>"$E2E_TMP/alone.err" || rc=$?
    [ "$rc" = 1 ] || e2e_fail "without its locker the program ended with $rc, expected 1"
    [ "$(wc -l <"$E2E_TMP/alone.err")" = 1 ] || e2e_fail "not one line: $(cat "$E2E_TMP/alone.err")"
    grep -qx "korvane-bitmap6: the helper korvane-locker is missing (looked for $alone/korvane-locker and $installed); nothing was covered" \
        "$E2E_TMP/alone.err" || e2e_fail "unexpected message: $(cat "$E2E_TMP/alone.err")"
    "$PROBE" covered && e2e_fail "something was covered without the locker"
    "$PROBE" grab-free || e2e_fail "a grab was taken without the locker"
    e2e_pass "without its locker the program says so on one line, ends with 1 and covers nothing"
fi
