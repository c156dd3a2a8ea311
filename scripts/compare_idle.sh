#!/usr/bin/env bash
# The idle cost of our saver beside xscreensaver's decayscreen at the same frame rate (4 a
# second), each on its own Xvfb of the same size, measured over the same wall time:
#
#   scripts/compare_idle.sh PATH-TO-korvane-bitmap6 [WIDTH HEIGHT [SECONDS [SEED [INTRO]]]]
#
# Both roots are white (-wr), so that the band has something to show (on a black root it would
# change nothing). INTRO is our introType (default -2: black at once, so the window measured is
# the band alone; 0 for the rings). Both programs run a few seconds before the window opens. Printed for each
# program and its server: CPU time (nanoseconds on a CPU, /proc/PID/task/*/schedstat), wake-ups a
# second (voluntary and involuntary context switches, /proc/PID/task/*/status), and for the
# programs syscalls per tick (strace -c -f for a few seconds after the window) and peak resident
# memory (VmHWM), with ours over decayscreen's as the ratio.
#
# Build the program without sanitizers (Release) for figures that mean something. Needs Xvfb,
# strace and decayscreen (Debian: xvfb, strace, xscreensaver-data-extra).
source "$(dirname "$0")/e2e_lib.sh"  # E2E_TMP, E2E_PIDS and the clean-up; "$1" is the program
program=$E2E_PROGRAM
width=${2:-1920}
height=${3:-1080}
seconds=${4:-60}
seed=${5:-1}
intro=${6:--2}
settle=3        # seconds both run before the window opens
strace_seconds=5
ticks_per_second=4  # our default interval is 250 ms; decayscreen runs with --delay 250000
tmp=$E2E_TMP

decay=""
for candidate in /usr/libexec/xscreensaver/decayscreen /usr/lib/xscreensaver/decayscreen "$(command -v decayscreen || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
        decay=$candidate
        break
    fi
done
for tool in Xvfb strace; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (Debian: xvfb, strace)" >&2; exit 2; }
done
[ -n "$decay" ] || { echo "decayscreen is not installed (Debian: xscreensaver-data-extra)" >&2; exit 2; }
[ -x "$program" ] || { echo "$program is not an executable" >&2; exit 2; }

# start_x NAME: a private Xvfb on a display it picks itself; sets NAME_display and NAME_xpid.
start_x() {
    local fifo=$tmp/displayfd.$1 n=""
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp -noreset -wr 3>"$fifo" >"$tmp/xvfb.$1.log" 2>&1 &
    local pid=$!
    E2E_PIDS+=("$pid")
    if ! read -r -t 20 n <"$fifo" || [ -z "$n" ]; then
        cat "$tmp/xvfb.$1.log" >&2
        e2e_fail "Xvfb did not start"
    fi
    printf -v "${1}_display" ':%s' "$n"
    printf -v "${1}_xpid" '%s' "$pid"
}

start_x ours
start_x theirs

mkdir -p "$tmp/profile"
printf '[Screen Saver.Korvane]\nintroType=%s\n' "$intro" >"$tmp/profile/control.ini"
DISPLAY=$ours_display XDG_RUNTIME_DIR=$tmp "$program" --backend=x11 --profile-dir="$tmp/profile" \
    --seed="$seed" /s 2>"$tmp/ours.err" &
ours_pid=$!
E2E_PIDS+=("$ours_pid")
DISPLAY=$theirs_display "$decay" -root --delay 250000 2>"$tmp/theirs.err" &
theirs_pid=$!
E2E_PIDS+=("$theirs_pid")

# Sums over every thread of a process.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { s += $2 } END { print s + 0 }'
}
peak_kb() { awk '/^VmHWM:/ { print $2 }' /proc/"$1"/status; }
# Proportional set size: memory shared by the two processes (the shared screen) counts once.
pss_kb() { awk '/^Pss:/ { print $2 }' /proc/"$1"/smaps_rollup; }
alive() {
    local pid
    for pid in "$@"; do
        kill -0 "$pid" 2>/dev/null || { echo "process $pid ended early" >&2; cat "$tmp"/*.err >&2; exit 1; }
    done
}

sleep "$settle"
# On X ours is two processes: the locker (which sleeps) and the saver process it started, which
# draws. Both are counted; system calls are the saver process's, the one that works.
locker_pid=$ours_pid
ours_pid=$(pgrep -P "$locker_pid" -x korvane-bitmap6 | head -1 || true)
[ -n "$ours_pid" ] || { echo "no saver process under the locker" >&2; cat "$tmp"/*.err >&2; exit 1; }
watched=("$ours_pid" "$locker_pid" "$ours_xpid" "$theirs_pid" "$theirs_xpid")
alive "${watched[@]}"
declare -A cpu0 sw0 cpu1 sw1
for pid in "${watched[@]}"; do cpu0[$pid]=$(cpu_ns "$pid") sw0[$pid]=$(switches "$pid"); done
start=$(date +%s%N)
sleep "$seconds"
for pid in "${watched[@]}"; do cpu1[$pid]=$(cpu_ns "$pid") sw1[$pid]=$(switches "$pid"); done
elapsed_ns=$(($(date +%s%N) - start))
alive "${watched[@]}"

# Syscalls per tick, after the window so that tracing slows nothing measured above.
syscalls_per_tick() {
    local out=$tmp/strace.$1
    timeout -s INT "$strace_seconds" strace -c -f -p "$1" -o "$out" >/dev/null 2>&1 || true
    awk -v t=$((strace_seconds * ticks_per_second)) '$NF == "total" { print sprintf("%.1f", $(NF - 2) / t) }' "$out"
}
ours_sys=$(syscalls_per_tick "$ours_pid")
theirs_sys=$(syscalls_per_tick "$theirs_pid")

awk -v w="$width" -v h="$height" -v secs="$seconds" -v el="$elapsed_ns" -v intro="$intro" \
    -v oc=$((cpu1[$ours_pid] - cpu0[$ours_pid] + cpu1[$locker_pid] - cpu0[$locker_pid])) \
    -v tc=$((cpu1[$theirs_pid] - cpu0[$theirs_pid])) \
    -v oxc=$((cpu1[$ours_xpid] - cpu0[$ours_xpid])) -v txc=$((cpu1[$theirs_xpid] - cpu0[$theirs_xpid])) \
    -v ow=$((sw1[$ours_pid] - sw0[$ours_pid] + sw1[$locker_pid] - sw0[$locker_pid])) \
    -v tw=$((sw1[$theirs_pid] - sw0[$theirs_pid])) \
    -v oxw=$((sw1[$ours_xpid] - sw0[$ours_xpid])) -v txw=$((sw1[$theirs_xpid] - sw0[$theirs_xpid])) \
    -v os="${ours_sys:-0}" -v ts="${theirs_sys:-0}" \
    -v om="$(peak_kb "$ours_pid")" -v lm="$(peak_kb "$locker_pid")" -v tm="$(peak_kb "$theirs_pid")" \
    -v op=$(($(pss_kb "$ours_pid") + $(pss_kb "$locker_pid"))) -v tp="$(pss_kb "$theirs_pid")" \
    -v sw=$((sw1[$ours_pid] - sw0[$ours_pid])) '
function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
function row(name, a, b, fmt) { printf "| %s | " fmt " | " fmt " | %s |\n", name, a, b, ratio(a, b) }
BEGIN {
    s = el / 1e9
    printf "%dx%d, %d s window (%.1f s measured), our introType %s\n\n", w, h, secs, s, intro
    print "| What | ours | decayscreen | ours / decayscreen |"
    print "|---|---|---|---|"
    row("CPU, ns", oc, tc, "%d")
    row("CPU per minute, ms", oc / s * 60 / 1e6, tc / s * 60 / 1e6, "%.1f")
    row("Xvfb CPU, ns", oxc, txc, "%d")
    row("Xvfb CPU per minute, ms", oxc / s * 60 / 1e6, txc / s * 60 / 1e6, "%.1f")
    row("wake-ups per second", ow / s, tw / s, "%.1f")
    row("Xvfb wake-ups per second", oxw / s, txw / s, "%.1f")
    row("syscalls per tick", os, ts, "%.1f")
    row("peak resident memory, MB", om / 1024, tm / 1024, "%.1f")
    row("memory held (PSS), MB", op / 1024, tp / 1024, "%.1f")
    printf "\n(CPU, wake-ups and memory held: locker and saver process together; the saver process alone\n"
    printf "woke %.1f times a second, %.2f a tick; peak resident memory is the saver process'"'"'s, the locker\n", sw / s, sw / s / 4
    printf "alone peaked at %.1f MB)\n", lm / 1024
}'
