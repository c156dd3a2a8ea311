#!/usr/bin/env bash
# The X band phase against the floor client, in one sitting: on an Xvfb of the given size whose
# root is not black, the on-CPU time (/proc/PID/task/*/schedstat) over SECONDS of
#   - our run (the locker and its saver process) plus the server, the band from the start
#     (introType=-3), after its first 3 s;
#   - tools/x_tick_floor.cpp (a wake and a shared-memory put of ROWS rows every 250 ms) plus the
#     server, on a fresh server of the same size.
# Prints both, a tick's share of each, and ours over the floor's; RUNS times, each pair in turn.
#
#   scripts/measure_band_floor.sh PATH-TO-korvane-bitmap6 PATH-TO-korvane-x-tick-floor PATH-TO-korvane-x11probe [WIDTH HEIGHT [SECONDS [RUNS [ROWS]]]]
#
# Build both without sanitizers (Release; the floor is the korvane-x-tick-floor target).
source "$(dirname "$0")/e2e_lib.sh"
floor=${2:?usage: $0 PROGRAM X-TICK-FLOOR X11PROBE [WIDTH HEIGHT [SECONDS [RUNS [ROWS]]]]}
PROBE=${3:?usage: $0 PROGRAM X-TICK-FLOOR X11PROBE [WIDTH HEIGHT [SECONDS [RUNS [ROWS]]]]}
width=${4:-1920}
height=${5:-1080}
seconds=${6:-20}
runs=${7:-3}
rows=${8:-13}
e2e_profile introType=-3

# on_cpu_ns PID...: nanoseconds on a CPU of the processes' threads so far.
on_cpu_ns() {
    local p total=0 t
    for p in "$@"; do
        for t in /proc/"$p"/task/*/schedstat; do
            [ -r "$t" ] && total=$((total + $(cut -d' ' -f1 "$t")))
        done
    done
    echo "$total"
}

for run in $(seq "$runs"); do
    e2e_start_x "$width" "$height"
    "$PROBE" paint-root 336699
    e2e_start_saver /s
    e2e_wait_covered 5
    sleep 3
    saver=$(e2e_saver_process) || e2e_fail "no saver process under the locker"
    a=$(on_cpu_ns "$SAVER_PID" "$saver" "$XVFB_PID")
    sleep "$seconds"
    b=$(on_cpu_ns "$SAVER_PID" "$saver" "$XVFB_PID")
    kill "$SAVER_PID"
    e2e_wait_exit 5 || true
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null || true
    ours=$((b - a))

    e2e_start_x "$width" "$height"
    "$PROBE" paint-root 336699
    "$floor" $(((seconds + 4) * 4)) "$rows" put >/dev/null &
    fpid=$!
    E2E_PIDS+=("$fpid")
    sleep 3
    a=$(on_cpu_ns "$fpid" "$XVFB_PID")
    sleep "$seconds"
    b=$(on_cpu_ns "$fpid" "$XVFB_PID")
    wait "$fpid" 2>/dev/null || true
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null || true
    theirs=$((b - a))
    awk -v o="$ours" -v f="$theirs" -v s="$seconds" -v r="$run" 'BEGIN {
        printf "run %d: ours + server %.1f ms a minute (%.0f us a tick), floor + server %.1f ms a minute (%.0f us a tick): %.2fx\n",
               r, o / 1e6 * 60 / s, o / 1e3 / (s * 4), f / 1e6 * 60 / s, f / 1e3 / (s * 4), o / f }'
done
