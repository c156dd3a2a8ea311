#!/usr/bin/env bash
# Bounded input: a storm of random input (keys with modifiers, buttons 1 to 9, pointer jumps)
# during a protected run. The lock holds, its memory grows by less than 10 MiB, and the right
# password typed afterwards ends the run with 0. KORVANE_FLOOD sets the storm's size (10^4 here;
# docs/security.md gives the figure for 10^5).
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

events=${KORVANE_FLOOD:-10000}
# Under the address sanitizer freed memory waits in a quarantine that would count as growth.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0"
e2e_protected_profile
e2e_start_x 1024 768
e2e_lock_probe
e2e_start_saver --seed=1 /s
e2e_wait_covered 5
saver=$(e2e_saver_process) || e2e_fail "no saver process under the locker"
# The prompt and its notice once, so that what they load the first time (the font, its glyphs)
# is not taken for growth.
xdotool key x
sleep 0.3
xdotool type --delay 20 falsch
xdotool key Return
sleep 0.3
for _ in 1 2 3; do xdotool key Escape; sleep 0.2; done
e2e_still_running 0.3 || e2e_fail "the prompt ended the protected saver (exit $E2E_RC)"

# Resident memory of the locker and its saver process together, in KiB.
resident() { awk '/^VmRSS/ { sum += $2 } END { print sum }' "/proc/$SAVER_PID/status" "/proc/$saver/status"; }
before=$(resident)
"$LOCKPROBE" flood "$events" 7 >/dev/null || e2e_fail "the storm could not be sent"
# The saver works through what it was given; then its memory is looked at.
e2e_still_running 2 || e2e_fail "the storm ended the protected saver (exit $E2E_RC)"
now=$(pgrep -P "$SAVER_PID" -x korvane-bitmap6 | head -1 || true)
[ "$now" = "$saver" ] || e2e_fail "the saver process was replaced during the storm"
after=$(resident)
grown=$((after - before))
echo "resident memory: $before KiB before, $after KiB after $events events (+$grown KiB)"
[ "$grown" -lt 10240 ] || e2e_fail "memory grew by $grown KiB under $events events"
e2e_pass "$events random events: the lock holds and memory grows by less than 10 MiB"

# Whatever the storm left open (the prompt, the notice) is closed, then the password is typed.
for _ in 1 2 3; do xdotool key Escape; sleep 0.3; done
e2e_still_running 0.5 || e2e_fail "closing what the storm opened ended the saver (exit $E2E_RC)"
e2e_unlock "after the storm"
