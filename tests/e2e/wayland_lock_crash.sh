#!/usr/bin/env bash
# A crash of the saver process never uncovers on Wayland either: in a protected run it is killed
# 20 times in a row (SIGSEGV, SIGABRT and SIGKILL in turn; KORVANE_CRASHES sets the count), each
# time the moment it is there again. Right after every kill, while the locker alone holds the
# output, the whole output is read and a key is typed: no pixel of the desktop ever shows and no
# key reaches the desktop's window. The right password then still ends the run with 0.
source "$(dirname "$0")/../../scripts/e2e_wayland.sh"
wl_each_compositor "$@"

crashes=${KORVANE_CRASHES:-20}
desktop=336699
wl_start_locked_run "$desktop"
saver=$WL_SAVER
wl_shows "$desktop" && e2e_fail "the desktop shows beside the saver process's screen"

signals=(SEGV ABRT KILL)
keys=(a s d f)
slowest=0
gaps=0
for ((i = 0; i < crashes; i++)); do
    sig=${signals[i % 3]}
    kill -"$sig" "$saver"
    killed=$(date +%s%N)
    wl_shows "$desktop" && e2e_fail "the desktop shows after SIG$sig (crash $((i + 1)))"
    # How many looks fell between the crash and the next saver process tells what was seen.
    pgrep -P "$SAVER_PID" -x korvane-bitmap6 | grep -vqx "$saver" || gaps=$((gaps + 1))
    wl_type "${keys[i % 4]}"
    wl_shows "$desktop" && e2e_fail "the desktop shows after a key at crash $((i + 1))"
    if ! saver=$(e2e_saver_process 10 "$saver"); then
        e2e_still_running 0.1 || e2e_fail "the locker ended at crash $((i + 1)) (SIG$sig), exit $E2E_RC"
        e2e_fail "no saver process came back after SIG$sig (crash $((i + 1)))"
    fi
    ms=$((($(date +%s%N) - killed) / 1000000))
    [ "$ms" -le "$slowest" ] || slowest=$ms
done
# A last look while the newest saver process runs.
sleep 0.5
wl_shows "$desktop" && e2e_fail "the desktop shows after the crashes"
pressed=$(wl_desktop_keys)
[ "$pressed" = 1 ] || e2e_fail "$((pressed - 1)) keys reached the desktop's window during the crashes"
e2e_pass "$crashes crashes of the saver process (each replaced within $slowest ms, $gaps looks before the next saver process was there): the desktop never showed, no key reached it"

wl_unlock "after $crashes crashes"
[ "$(wl_pixel 100 100)" = "$desktop" ] || e2e_fail "the desktop does not show after the run: $(wl_pixel 100 100)"
[ "$(wl_desktop_keys)" = 1 ] || e2e_fail "the password's keys reached the desktop's window"
e2e_pass "the desktop shows again, and no key of the run reached it"
