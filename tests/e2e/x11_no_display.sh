#!/usr/bin/env bash
# The X11 back end without a display it can reach: one clear line, and nothing else happens.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

rc=0
DISPLAY=:59999 XDG_RUNTIME_DIR=$E2E_TMP "$E2E_PROGRAM" --backend=x11 --profile-dir="$E2E_TMP/p" /s \
    >"$E2E_TMP/out" 2>"$E2E_TMP/err" || rc=$?
[ "$rc" = 1 ] || e2e_fail "exit code $rc for an unreachable display, expected 1"
[ "$(cat "$E2E_TMP/err")" = "korvane-bitmap6: cannot open the X display ':59999'" ] ||
    e2e_fail "unexpected message: $(cat "$E2E_TMP/err")"
[ ! -s "$E2E_TMP/out" ] || e2e_fail "something was written to standard output"
e2e_pass "an unreachable display ends with 1 and one line"

rc=0
env -u DISPLAY "$E2E_PROGRAM" --backend=x11 /s >"$E2E_TMP/out" 2>"$E2E_TMP/err" || rc=$?
[ "$rc" = 2 ] || e2e_fail "exit code $rc for --backend=x11 without \$DISPLAY, expected 2"
grep -q "no display" "$E2E_TMP/err" || e2e_fail "unexpected message: $(cat "$E2E_TMP/err")"
e2e_pass "--backend=x11 without \$DISPLAY is refused with 2"
