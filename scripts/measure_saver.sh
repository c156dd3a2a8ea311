#!/usr/bin/env bash
# Start-up and idle figures of the saver under Xvfb: the time from starting "/s" to a covered
# screen, and the CPU time the running saver uses in a minute without input.
#
#   scripts/measure_saver.sh PATH-TO-korvane-bitmap6 [WIDTH HEIGHT [SECONDS [SEED]]]
#
# Build the program without sanitizers for figures that mean something (Release).
source "$(dirname "$0")/e2e_lib.sh"
width=${2:-1920}
height=${3:-1080}
seconds=${4:-60}
seed=${5:-1}

e2e_start_x "$width" "$height"
ticks_per_second=$(getconf CLK_TCK)

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Start-up: five runs, each ended by a key once covered.
times=()
for run in 1 2 3 4 5; do
    start=$(now_ms)
    e2e_start_saver /s
    e2e_wait_covered 10
    times+=($(($(now_ms) - start)))
    xdotool key a
    e2e_wait_exit 5 || e2e_fail "run $run did not end on a key"
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
echo "start to covered screen at ${width}x${height}: ${sorted}ms (median $(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p) ms)"

# Idle: CPU time (user + system) of one run over the given time, after its first second: the
# locker and the saver process it runs, counted together.
cpu_ticks() {
    local pid sum=0
    for pid in "$1" $(pgrep -P "$1" -x korvane-bitmap6); do
        sum=$((sum + $(awk '{ print $14 + $15 }' "/proc/$pid/stat")))
    done
    echo "$sum"
}
e2e_start_saver --seed="$seed" /s
e2e_wait_covered 10
e2e_still_running 1 || e2e_fail "the saver ended by itself"
before=$(cpu_ticks "$SAVER_PID")
e2e_still_running "$seconds" || e2e_fail "the saver ended by itself"
after=$(cpu_ticks "$SAVER_PID")
used=$(awk "BEGIN { printf \"%.2f\", ($after - $before) / $ticks_per_second }")
echo "CPU used by the run, locker and saver process (seed $seed) over ${seconds} s without input: ${used} s" \
     "($(awk "BEGIN { printf \"%.1f\", 100 * $used / $seconds }")% of one core)"
xdotool key a
e2e_wait_exit 5 || e2e_fail "the saver did not end on a key"
