#!/usr/bin/env bash
# What the saver asks of the kernel while only the band runs: wake-ups and system calls per tick
# of the saver process and of the locker beside it, under Xvfb.
#
#   scripts/measure_syscalls.sh PATH-TO-korvane-bitmap6 [WIDTH HEIGHT [SECONDS [SEED [INTRO]]]]
#
# INTRO -3 (band only) or -2 (black, then the band) starts the band at once. Wake-ups are the
# voluntary context switches of /proc/PID/status over SECONDS; system calls come from
# `strace -c -f -p PID` over another SECONDS. Ticks are counted as SECONDS * 1000 / 250 (the
# default interval). Needs strace. Build without sanitizers (Release) for figures that mean something.
source "$(dirname "$0")/e2e_lib.sh"
width=${2:-1920}
height=${3:-1080}
seconds=${4:-30}
seed=${5:-1}
intro=${6:--3}
command -v strace >/dev/null || { echo "SKIP: strace is not installed"; exit 77; }

e2e_start_x "$width" "$height"
e2e_profile introType="$intro"
e2e_start_saver --seed="$seed" /s
e2e_wait_covered 10
saver=$(e2e_saver_process 5) || e2e_fail "no saver process under the locker"
e2e_still_running 2 || e2e_fail "the saver ended by itself"
ticks=$((seconds * 4))

wakes() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }
for who in saver locker; do
    pid=$saver
    [ "$who" = locker ] && pid=$SAVER_PID
    before=$(wakes "$pid")
    sleep "$seconds"
    after=$(wakes "$pid")
    echo "$who: $((after - before)) wake-ups in $seconds s: $(awk "BEGIN { printf \"%.2f\", ($after - $before) / $ticks }") per tick"
done

for who in saver locker; do
    pid=$saver
    [ "$who" = locker ] && pid=$SAVER_PID
    timeout -s INT "$seconds" strace -c -f -p "$pid" -o "$E2E_TMP/strace.$who" 2>/dev/null || true
    total=$(awk '$NF == "total" { print $(NF - 2) }' "$E2E_TMP/strace.$who")
    echo "$who: ${total:-0} system calls in $seconds s: $(awk "BEGIN { printf \"%.2f\", ${total:-0} / $ticks }") per tick"
    sed -n '/^%/,$p' "$E2E_TMP/strace.$who"
done
xdotool key a
e2e_wait_exit 5 || e2e_fail "the saver did not end on a key"
