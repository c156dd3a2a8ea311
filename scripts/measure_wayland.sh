#!/usr/bin/env bash
# Figures of the saver on headless sway: the time from starting "/s" to an output that shows the
# saver's pixels (grim sees the cover), and the CPU time of the band phase per minute, read from
# /proc/PID/schedstat (time on a CPU, in nanoseconds) of the locker and its saver process, and their
# wake-ups.
#
#   scripts/measure_wayland.sh PATH-TO-korvane-bitmap6 [WIDTH HEIGHT [SECONDS [SEED]]]
#
# Build the program without sanitizers for figures that mean something (Release). The start-up
# figure is found by asking grim every 10 ms: it is at most that much (and one grim) late.
source "$(dirname "$0")/e2e_wayland.sh"
width=${2:-1920}
height=${3:-1080}
seconds=${4:-60}
seed=${5:-1}

wl_start_sway "$width" "$height"
wl_start_desktop ff0000
"$PROBE" solid-png "$E2E_TMP/black.png" "$width" "$height" 000000 || e2e_fail "cannot write the picture"
wl_own "$E2E_TMP/black.png"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

times=()
for run in 1 2 3 4 5; do
    start=$(now_ms)
    wl_start_saver --desktop="$E2E_TMP/black.png" /s
    until [ "$(wl_pixel 10 10)" = 000000 ]; do
        [ $(($(now_ms) - start)) -lt 10000 ] || e2e_fail "run $run: not covered within 10 s"
        sleep 0.01
    done
    times+=($(($(now_ms) - start)))
    wl_type x
    e2e_wait_exit 5 || e2e_fail "run $run did not end on a key"
done
echo "start to covered output at ${width}x${height}: $(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')ms" \
     "(median $(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p) ms)"

# The band phase at once (no intro), at the default speed of 250 ms a step.
wl_profile introType=-3
# The locker and the saver process it runs, counted together; the saver process's wake-ups alone
# (voluntary and involuntary context switches) as well.
pids() { echo "$SAVER_PID" $(pgrep -P "$SAVER_PID" -x korvane-bitmap6); }
on_cpu_ns() { local p s=0; for p in $(pids); do s=$((s + $(awk '{ print $1 }' "/proc/$p/schedstat"))); done; echo $s; }
switches() { awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { s += $2 } END { print s + 0 }' "/proc/$1/status"; }
wl_start_saver --seed="$seed" /s
e2e_still_running 2 || e2e_fail "the saver ended by itself"
saver=$(pgrep -P "$SAVER_PID" -x korvane-bitmap6) || e2e_fail "no saver process under the locker"
before=$(on_cpu_ns) sw0=$(switches "$saver") lw0=$(switches "$SAVER_PID")
e2e_still_running "$seconds" || e2e_fail "the saver ended by itself"
after=$(on_cpu_ns) sw1=$(switches "$saver") lw1=$(switches "$SAVER_PID")
awk -v ns=$((after - before)) -v s="$seconds" -v seed="$seed" -v sw=$((sw1 - sw0)) -v lw=$((lw1 - lw0)) 'BEGIN {
    printf "band phase (seed %s): %.3f s of CPU over %d s, %.3f s per minute (%.2f%% of one core), locker and saver process\n",
           seed, ns / 1e9, s, ns / 1e9 * 60 / s, 100 * ns / 1e9 / s
    printf "wake-ups a second: saver process %.1f (%.2f a tick), locker %.1f\n", sw / s, sw / s / 4, lw / s }'
wl_type x
e2e_wait_exit 5 || e2e_fail "the saver did not end on a key"
