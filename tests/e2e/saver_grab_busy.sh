#!/usr/bin/env bash
# When another program holds the keyboard, the saver tries for about a second, says so in one
# line and ends with 1 without ever covering the screen.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_start_x 640 480
coproc HOLDER { "$PROBE" hold-grab 5000; }
E2E_PIDS+=("$HOLDER_PID")
read -r -t 5 -u "${HOLDER[0]}" word || true
[ "${word:-}" = held ] || e2e_fail "the probe could not take the keyboard grab"

"$PROBE" count-covers 3000 >"$E2E_TMP/covers" &
watcher=$!
E2E_PIDS+=("$watcher")

e2e_start_saver /s
e2e_wait_exit 3 || e2e_fail "the saver kept waiting for the grab"
[ "$E2E_RC" = 1 ] || e2e_fail "exit code $E2E_RC without the grab, expected 1"
grep -q "^korvane-bitmap6: cannot grab the keyboard" "$E2E_TMP/saver.err" || e2e_fail "no message about the grab"
[ "$(wc -l <"$E2E_TMP/saver.err")" = 1 ] || e2e_fail "more than one line on standard error"
e2e_pass "without the keyboard the saver ends with 1 and says why"

wait "$watcher"
[ "$(cat "$E2E_TMP/covers")" = 0 ] || e2e_fail "the screen was covered without the grab"
"$PROBE" cursor-hidden && e2e_fail "the pointer was left hidden"
e2e_pass "the screen was never covered"
