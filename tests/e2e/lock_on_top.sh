#!/usr/bin/env bash
# Nothing of another client shows over the lock: a window mapped above the cover, override-redirect
# or not, is covered again within 50 ms, a cover unmapped by another client is mapped again within
# 50 ms, and made-up events (a tiny screen, a destroyed cover, a key) change nothing; the password
# still ends the run.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_protected_profile
e2e_start_x 640 480
e2e_lock_probe
e2e_start_locked_saver

for kind in override normal; do
    for try in 1 2 3; do
        pixel=$("$LOCKPROBE" intrude "$kind" 50)
        [ "$pixel" != ff0000 ] || e2e_fail "a window ($kind) stays visible over the lock (try $try)"
    done
    e2e_pass "a window ($kind) mapped over the lock is covered again within 50 ms"
done

for try in 1 2 3; do
    "$LOCKPROBE" unmap-cover 50 || e2e_fail "the cover stays unmapped after another client unmapped it (try $try)"
done
[ "$("$PROBE" pixel 320 240)" = 000000 ] || e2e_fail "the re-mapped cover does not show the saver's black"
e2e_pass "an unmapped cover is mapped again within 50 ms and shows the saver"

saver=$(e2e_saver_process) || e2e_fail "no saver process under the locker"
"$LOCKPROBE" fake-events || e2e_fail "cannot send the made-up events"
e2e_still_running 0.5 || e2e_fail "made-up events ended the saver (exit $E2E_RC)"
"$PROBE" covered || e2e_fail "made-up events uncovered the screen"
[ "$(e2e_saver_process)" = "$saver" ] || e2e_fail "a made-up destroy restarted the saver process"
[ "$("$PROBE" pixel 320 240)" = 000000 ] || e2e_fail "a made-up key brought the prompt"
e2e_pass "made-up events from another client change nothing"

e2e_unlock "windows over the lock"
