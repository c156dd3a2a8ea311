#!/usr/bin/env bash
# Bounded input: a storm of random input (keys with modifiers, buttons 2 to 9, pointer jumps), sent
# as fast as the server takes it, during a protected run. The lock holds, the locker's anonymous
# memory grows by less than 2 MiB (a locker that queues what it cannot hand on at once grew by
# 6 MiB under 10^5 such events, by 31 MiB under 10^6: docs/performance.md), the saver process
# is not replaced, and the right password typed afterwards ends the run with 0.
# KORVANE_FLOOD sets the storm's size (10^5 here; scripts/measure_flood.sh measures 10^6).
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

events=${KORVANE_FLOOD:-100000}
# The address sanitizer's own bookkeeping would count as growth: freed memory waits in a quarantine,
# and where its runtime checks for use after return by default (GCC 14's, Debian 13), every call's
# frame is taken in turn from a fake stack of up to 11 MiB, touched page by page with the calls made,
# not with anything queued (a Release build there grows by under 0.1 MiB: docs/performance.md).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_stack_use_after_return=0"
e2e_protected_profile
e2e_start_x 1024 768
e2e_lock_probe
e2e_start_saver --seed=1 /s
e2e_wait_covered 5
saver=$(e2e_saver_process) || e2e_fail "no saver process under the locker"
e2e_prompt_once
e2e_still_running 0.3 || e2e_fail "the prompt ended the protected saver (exit $E2E_RC)"

maps_before=$(e2e_anon_maps "$SAVER_PID")
before=$(e2e_anon_kib "$SAVER_PID")
"$LOCKPROBE" flood "$events" 7 >/dev/null || e2e_fail "the storm could not be sent"
# What the server made is all read or dropped by now, or waits in the server.
e2e_after_storm "$before" "$saver" "$events" "" "$maps_before"
e2e_pass "$events random events: the lock holds and the locker grows by less than 2 MiB"

# Whatever the storm left open (the prompt, the notice) is closed, then the password is typed.
for _ in 1 2 3; do xdotool key Escape; sleep 0.3; done
e2e_still_running 0.5 || e2e_fail "closing what the storm opened ended the saver (exit $E2E_RC)"
e2e_unlock "after the storm"
