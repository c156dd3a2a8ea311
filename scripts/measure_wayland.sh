#!/usr/bin/env bash
# Figures of the saver on headless sway: the time from starting "/s" to an output that shows the
# saver's pixels (grim sees the cover), and the CPU time of the band phase per minute, read from
# /proc/PID/schedstat (time on a CPU, in nanoseconds) of the locker, its saver process and sway,
# their wake-ups (context switches), and the memory the locker and the saver process hold.
#
#   scripts/measure_wayland.sh PATH-TO-korvane-bitmap6 [WIDTH HEIGHT [SECONDS [SEED [OUTPUTS]]]]
#
# WL_COMPOSITOR=trixie measures under Debian 13's sway (see e2e_wayland.sh). In the same sitting,
# with FLOOR=PATH (korvane-wl-tick-floor, tools/wl_tick_floor.cpp) the floor client runs as long
# on the first output, and with SWAYLOCK=1 swaylock's start to a covered output is timed as ours
# (swaylock from the compositor's system: the Debian 13 root's for trixie, which must have it).
#
# Build the program without sanitizers for figures that mean something (Release). The start-up
# figure is found by asking grim every 10 ms: it is at most that much (and one grim) late.
source "$(dirname "$0")/e2e_wayland.sh"
width=${2:-1920}
height=${3:-1080}
seconds=${4:-60}
seed=${5:-1}
outputs=${6:-1}

if [ -n "${FLOOR:-}" ]; then
    install -d -m 0711 "$E2E_TMP/floor"
    install -m 0755 "$FLOOR" "$E2E_TMP/floor/"
    FLOOR=$E2E_TMP/floor/$(basename "$FLOOR")
fi
wl_start_sway "$width" "$height" "$outputs"
# sway itself, below the helpers that started it.
descendants() { local c; for c in $(pgrep -P "$1"); do echo "$c"; descendants "$c"; done; }
sway_pid=""
for p in "$WL_SWAY_PID" $(descendants "$WL_SWAY_PID"); do [ -n "$sway_pid" ] || [ "$(cat /proc/$p/comm)" != sway ] || sway_pid=$p; done
[ -n "$sway_pid" ] || e2e_fail "sway's process is not found"
wl_start_desktop ff0000
# The start picture: black, and small, since the program puts it at the top left with black
# beyond: no real run decodes a picture of the screen's size before it covers.
"$PROBE" solid-png "$E2E_TMP/black.png" 16 16 000000 || e2e_fail "cannot write the picture"
wl_own "$E2E_TMP/black.png"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# With PROTECTED=1 the runs are locks (the password "geheim" ends each), as swaylock's are.
if [ -n "${PROTECTED:-}" ]; then
    e2e_protected_profile
    wl_own "$E2E_TMP/profile"
fi
times=()
for run in $(seq "${RUNS:-5}"); do
    start=$(now_ms)
    wl_start_saver --desktop="$E2E_TMP/black.png" /s
    until [ "$(wl_pixel 10 10)" = 000000 ]; do
        [ $(($(now_ms) - start)) -lt 10000 ] || e2e_fail "run $run: not covered within 10 s"
        sleep 0.01
    done
    times+=($(($(now_ms) - start)))
    wl_type x
    if [ -n "${PROTECTED:-}" ]; then
        sleep 0.5
        wl_type geheim -k Return
    fi
    e2e_wait_exit 5 || e2e_fail "run $run did not end"
done
echo "start to covered output at ${width}x${height}${PROTECTED:+, protected}: $(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')ms" \
     "(median $(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (${RUNS:-5} + 1) / 2 ))p") ms)"

if [ -n "${SWAYLOCK:-}" ]; then
    times=()
    for run in $(seq "${RUNS:-5}"); do
        start=$(now_ms)
        wl_tool swaylock -c 000000 2>>"$E2E_TMP/swaylock.err" &
        E2E_PIDS+=($!)
        until [ "$(wl_pixel 10 10)" = 000000 ]; do
            [ $(($(now_ms) - start)) -lt 10000 ] || e2e_fail "swaylock run $run: not covered within 10 s"
            sleep 0.01
        done
        times+=($(($(now_ms) - start)))
        # swaylock lets the session go on SIGUSR1.
        lock=""
        for p in $(descendants "$$"); do [ -n "$lock" ] || [ "$(cat /proc/$p/comm 2>/dev/null)" != swaylock ] || lock=$p; done
        [ -n "$lock" ] || e2e_fail "swaylock's process is not found"
        kill -USR1 "$lock"
        until [ "$(wl_pixel 10 10)" != 000000 ]; do sleep 0.02; done
    done
    echo "swaylock: start to covered output: $(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')ms" \
         "(median $(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (${RUNS:-5} + 1) / 2 ))p") ms)"
fi

# The band phase at once (no intro), at the default speed of 250 ms a step.
wl_profile introType=-3
# The CPU time and the wake-ups of each process: its voluntary context switches (each a sleep that
# something ended); the involuntary ones (another process took the CPU) are counted apart.
on_cpu_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }
switches() { awk '/^voluntary_ctxt_switches:/ { s += $2 } END { print s + 0 }' "/proc/$1/status"; }
preempted() { awk '/^nonvoluntary_ctxt_switches:/ { s += $2 } END { print s + 0 }' "/proc/$1/status"; }
# report NAME PID...: measures those processes over SECONDS of the band phase (4 ticks a second).
report() {
    local name=$1 p
    shift
    local cpu0=() sw0=() pr0=() cpu1=() sw1=() pr1=()
    for p in "$@"; do cpu0+=($(on_cpu_ns "$p")) sw0+=($(switches "$p")) pr0+=($(preempted "$p")); done
    sleep "$seconds"
    for p in "$@"; do cpu1+=($(on_cpu_ns "$p")) sw1+=($(switches "$p")) pr1+=($(preempted "$p")); done
    local i total=0 line
    for i in "${!cpu0[@]}"; do
        total=$((total + cpu1[i] - cpu0[i]))
        line=$(awk -v ns=$((cpu1[i] - cpu0[i])) -v sw=$((sw1[i] - sw0[i])) -v pr=$((pr1[i] - pr0[i])) -v s="$seconds" 'BEGIN {
            printf "%.1f ms a minute, %.2f wake-ups a second (%.2f a tick), preempted %.2f a second",
                   ns / 1e6 * 60 / s, sw / s, sw / s / 4, pr / s }')
        echo "  $name, $(cat /proc/$1/comm 2>/dev/null) $((i + 1)): $line"
        shift
    done
    awk -v ns="$total" -v s="$seconds" -v n="$name" 'BEGIN { printf "  %s in all: %.1f ms of CPU a minute\n", n, ns / 1e6 * 60 / s }'
}
# held PID...: the memory those processes hold: "PSS PRIVATE" in MB, Pss summed (shared pages
# split among their users, sway among them for the screen) and what is private to them.
held() {
    local p
    for p in "$@"; do cat "/proc/$p/smaps_rollup"; done |
        awk '/^Pss:/ { pss += $2 } /^Private_(Clean|Dirty):/ { priv += $2 } END { printf "%.1f %.1f", pss / 1024, priv / 1024 }'
}
wl_start_saver --seed="$seed" /s
e2e_still_running 2 || e2e_fail "the saver ended by itself"
saver=$(pgrep -P "$SAVER_PID" -x korvane-bitmap6) || e2e_fail "no saver process under the locker"
echo "band phase (seed $seed), $seconds s at ${width}x${height}, $outputs output(s): locker, saver process, sway"
report run "$SAVER_PID" "$saver" "$sway_pid"
# The screen's memory file, mapped by both: counted once beside what is private to each.
screen_kb=0
while read -r range _ _ _ _ path; do
    case $path in *relayed-screen*) screen_kb=$((screen_kb + (16#${range#*-} - 16#${range%-*}) / 1024)) ;; esac
done <"/proc/$SAVER_PID/maps"
read -r pss priv <<<"$(held "$SAVER_PID" "$saver")"
awk -v pss="$pss" -v priv="$priv" -v scr="$screen_kb" -v w="$width" -v h="$height" -v n="$outputs" 'BEGIN {
    screen = w * h * 4 / 1048576
    printf "memory held by the locker and the saver process: %.1f MB private + %.1f MB of shared screen = %.1f MB (Pss %.1f MB); one screen is %.1f MB\n",
           priv, scr / 1024, priv + scr / 1024, pss, screen }'
wl_type x
e2e_wait_exit 5 || e2e_fail "the saver did not end on a key"

if [ -n "${FLOOR:-}" ]; then
    wl_prefix
    coproc FLOOR_RUN { exec "${WL_PREFIX[@]}" "$FLOOR" 0 13 2>>"$E2E_TMP/floor.err"; }
    floor_pid=$FLOOR_RUN_PID
    E2E_PIDS+=("$floor_pid")
    read -r -t 10 -u "${FLOOR_RUN[0]}" line && [ "$line" = ready ] || e2e_fail "the floor client did not start"
    sleep 2
    echo "floor client (one wl_shm buffer from a memory file, 13 rows a tick), $seconds s: floor, sway"
    report floor "$floor_pid" "$sway_pid"
    kill "$floor_pid"
    read -r -t 5 -u "${FLOOR_RUN[0]}" line && echo "  floor: $line"
fi
