#!/usr/bin/env bash
# The tick rate of the saver on a large screen under Xvfb: the wall time of N more ticks, taken
# as the difference between a run of N+1 ticks and a run of 1 (both start up and end alike),
# for a given interval ("Speed") and intro kind ("introType").
#
#   scripts/measure_ticks.sh PATH-TO-korvane-bitmap6 [WIDTH HEIGHT [SPEED [TICKS [INTRO...]]]]
#
# Build the program without sanitizers for figures that mean something (Release).
source "$(dirname "$0")/e2e_lib.sh"
width=${2:-3840}
height=${3:-2160}
speed=${4:-250}
ticks=${5:-20}
shift $(($# < 5 ? $# : 5))
intros=("$@")
[ ${#intros[@]} -gt 0 ] || intros=(-3)

e2e_start_x "$width" "$height"
now_ms() { echo $(($(date +%s%N) / 1000000)); }

run_ms() {  # TICKS: wall time of one run of that many ticks
    local start
    start=$(now_ms)
    e2e_start_saver --seed=1 --ticks="$1" /s
    e2e_wait_exit 600 || e2e_fail "a run of $1 ticks did not end"
    [ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC"
    echo $(($(now_ms) - start))
}

for intro in "${intros[@]}"; do
    e2e_profile Speed="$speed" introType="$intro"
    one=$(run_ms 1)
    many=$(run_ms $((ticks + 1)))
    rate=$(awk "BEGIN { printf \"%.1f\", $ticks * 1000 / ($many - $one) }")
    echo "${width}x${height} Speed=$speed introType=$intro: $ticks ticks in $((many - one)) ms: $rate ticks/s" \
         "(at most $(awk "BEGIN { printf \"%.1f\", 1000 / ($speed < 10 ? 10 : $speed) }"))"
done
