#!/usr/bin/env bash
# A crash never uncovers: the saver process is killed 20 times in a row (SIGSEGV, SIGABRT and
# SIGKILL in turn) during a protected run while a watcher looks every 5 ms; the desktop never
# shows, the keyboard grab never lapses, and the right password still ends the run with 0.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

crashes=${KORVANE_CRASHES:-20}
e2e_protected_profile
e2e_start_x 640 480
e2e_lock_probe
# The desktop is one colour that nothing of the saver's shows.
"$PROBE" paint-root 336699
e2e_start_locked_saver
saver=$(e2e_saver_process)

"$LOCKPROBE" watch 600000 336699 >"$E2E_TMP/watch.out" &
watcher=$!
E2E_PIDS+=("$watcher")
signals=(SEGV ABRT KILL)
for ((i = 0; i < crashes; i++)); do
    sig=${signals[i % 3]}
    kill -"$sig" "$saver"
    saver=$(e2e_saver_process 10 "$saver") || e2e_fail "no saver process came back after SIG$sig (crash $((i + 1)))"
    kill -0 "$watcher" 2>/dev/null || e2e_fail "the lock lapsed at crash $((i + 1)): $(cat "$E2E_TMP/watch.out")"
done
# A last look while the newest saver process runs its intro.
sleep 0.5
kill -0 "$watcher" 2>/dev/null || e2e_fail "the lock lapsed after the crashes: $(cat "$E2E_TMP/watch.out")"
kill "$watcher"
e2e_pass "$crashes crashes of the saver process: the desktop never showed and the grab held"

e2e_unlock "after the crashes"
