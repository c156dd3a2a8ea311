#!/usr/bin/env bash
# The locker under a flood of input on X: a protected run on an Xvfb of its own, then the
# hostile client's storm of random XTest events (keys with modifiers, buttons, pointer jumps, as
# fast as the server takes them; tests/e2e/x11lock.cc), for each COUNT. Prints the locker's and
# the saver process's anonymous memory before and after the storm, the locker's highest during
# it, how long the storm took, when after its end both processes were idle again (the backlog
# worked through: no CPU time for 200 ms), and when the right password, typed then as a person
# would (Escapes, a key, the text, Enter), ended the run.
#
#   scripts/measure_flood.sh PATH-TO-korvane-bitmap6 PATH-TO-korvane-x11lock [COUNT...]
#
# COUNT defaults to 100000 and 1000000. Build the program without sanitizers (Release) for
# figures that mean something; korvane-x11lock is built with the tests.
source "$(dirname "$0")/e2e_lib.sh"
LOCKPROBE=${2:?usage: $0 PATH-TO-korvane-bitmap6 PATH-TO-korvane-x11lock [COUNT...]}
shift 2
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(100000 1000000)
PROBE=${E2E_PROBE:-$(dirname "$LOCKPROBE")/korvane-x11probe}

# A sanitizer build's own keeping (its quarantine, its fake stacks where use after return is checked,
# as GCC 14's runtime does by default) is left out, as tests/e2e/lock_flood.sh leaves it out.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_stack_use_after_return=0"
anon() { e2e_anon_kib "$1"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
e2e_protected_profile
for count in "${counts[@]}"; do
    rm -f "$E2E_TMP/peak"
    e2e_start_x 1024 768
    e2e_start_saver --seed=1 /s
    e2e_wait_covered 5
    saver=$(e2e_saver_process) || e2e_fail "no saver process under the locker"
    e2e_prompt_once
    sleep 2  # the delay after that wrong password passes
    sleep 0.5
    locker_before=$(anon "$SAVER_PID") saver_before=$(anon "$saver")
    # The locker's highest anonymous memory while the storm lasts, sampled every 50 ms.
    ( peak=0
      while kill -0 "$SAVER_PID" 2>/dev/null && [ ! -e "$E2E_TMP/stop" ]; do
          a=$(anon "$SAVER_PID"); [ "$a" -gt "$peak" ] && peak=$a && echo "$peak" >"$E2E_TMP/peak"
          sleep 0.05
      done ) &
    sampler=$!
    sent=$("$LOCKPROBE" flood "$count" 7) || e2e_fail "the storm could not be sent"
    flood_end=$(now_ms)
    e2e_wait_idle "$SAVER_PID" "$saver" || e2e_fail "the locker and its saver process were still busy 60 s after the storm"
    caught_up=$(($(now_ms) - flood_end - 200))
    # The password as a person types it, once the screen is quiet again.
    xdotool key --delay 100 Escape Escape Escape
    xdotool key x
    sleep 0.3
    locker_after=$(anon "$SAVER_PID") saver_after=$(anon "$saver")
    xdotool type --delay 20 geheim
    xdotool key Return
    ended=none
    if e2e_wait_exit 60; then ended="$(( $(now_ms) - flood_end )) ms (exit $E2E_RC)"; else cat "$E2E_TMP/saver.err" >&2; fi
    touch "$E2E_TMP/stop"
    wait "$sampler" 2>/dev/null || true
    rm -f "$E2E_TMP/stop"
    echo "$count events: $sent"
    echo "  locker anon memory: $locker_before KiB before, $locker_after KiB after (+$((locker_after - locker_before)) KiB), highest $(cat "$E2E_TMP/peak" 2>/dev/null || echo "?") KiB"
    echo "  saver process anon memory: $saver_before KiB before, $saver_after KiB after (+$((saver_after - saver_before)) KiB)"
    echo "  idle again within $caught_up ms of the storm's end (200 ms without CPU time after that)"
    echo "  the right password, typed then, ended the run $ended after the storm's end"
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
done
