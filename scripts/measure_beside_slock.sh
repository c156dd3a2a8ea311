#!/usr/bin/env bash
# The locker on X beside slock (Debian's suckless-tools), in one sitting on one Xvfb:
#   - exec to a mapped cover: from just before the fork to the cover's MapNotify (ours maps with
#     the desktop's picture as its background, slock with black), RUNS times each, median;
#   - 10 000 XTest key events (letters, pressed and released): the CPU time (user + system of the
#     program and every process it waited for, from its rusage to the microsecond) of a run given
#     them, less that of a run given none, RUNS times each, median. Our run gets the keys and at once, as the flood's tail,
#     Escape, a key, the password and Enter: it must end with 0 (none of the tail lost).
#     slock runs as the unprivileged user korvane-e2e, from a copy without Debian's file
#     capabilities (scripts/slock_as_user.sh: the containers refuse their exec); its account's
#     password is locked, so it is ended by SIGTERM once idle.
#
#   scripts/measure_beside_slock.sh PATH-TO-korvane-bitmap6 PATH-TO-korvane-x11probe PATH-TO-korvane-x11lock [WIDTH HEIGHT [RUNS]]
#
# Build the program without sanitizers (Release); the probes come with the test build.
# slock is installed for this measurement only (apt-get install suckless-tools); run as root.
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/slock_as_user.sh"
PROBE=${2:?usage: $0 PROGRAM X11PROBE X11LOCK [WIDTH HEIGHT [RUNS]]}
LOCKPROBE=${3:?usage: $0 PROGRAM X11PROBE X11LOCK [WIDTH HEIGHT [RUNS]]}
width=${4:-1920}
height=${5:-1080}
runs=${6:-5}
# Where slock is missing or may not be run, our figures alone.
slock_runs=1
slock=$(slock_copy) && as_user=("$(dirname "$0")/slock_as_user.sh") && "${as_user[@]}" -v >/dev/null 2>&1 ||
    { echo "note: slock cannot be run here ($("${as_user[@]}" -v 2>&1 | tail -1)); our figures alone"; slock_runs=0; }
e2e_protected_profile
e2e_start_x "$width" "$height"
"$PROBE" paint-root 336699  # a desktop that is not black

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
wait_gone() { local end=$(($(date +%s) + 10)); while kill -0 "$1" 2>/dev/null && [ "$(date +%s)" -lt "$end" ]; do sleep 0.05; done; }
ours=("$E2E_PROGRAM" "$E2E_BACKEND" --profile-dir="$E2E_TMP/profile")

# --- Exec to a mapped cover ---
for _ in $(seq "$runs"); do
    read -r pid us < <(XDG_RUNTIME_DIR=$E2E_TMP "$PROBE" exec-to-cover "${ours[@]}" /s) || e2e_fail "our cover did not map"
    echo "$us" >>"$E2E_TMP/start.ours"
    sleep 0.5
    "$LOCKPROBE" keys 0 geheim
    wait_gone "$pid"
    [ "$slock_runs" = 1 ] || continue
    # The copy itself, as root: it drops to nobody after its start, as Debian's does.
    read -r pid us < <("$PROBE" exec-to-cover "$slock") || e2e_fail "slock's window did not map"
    echo "$us" >>"$E2E_TMP/start.slock"
    sleep 0.5
    kill "$pid"
    wait_gone "$pid"
done
touch "$E2E_TMP/start.slock" "$E2E_TMP/keys.slock"

# --- 10 000 key events ---
# cpu_of KEYS ours|slock PROGRAM...: the run's CPU seconds (user + system, with its children)
# given KEYS events.
cpu_of() {
    local keys=$1 who=$2 out=$E2E_TMP/time.$RANDOM timer child rc=0
    shift 2
    # GNU time prints hundredths of a second; the children's rusage itself counts microseconds.
    XDG_RUNTIME_DIR=$E2E_TMP python3 -c '
import resource, subprocess, sys
rc = subprocess.call(sys.argv[2:])
r = resource.getrusage(resource.RUSAGE_CHILDREN)
open(sys.argv[1], "w").write("%.6f %.6f\n" % (r.ru_utime, r.ru_stime))
sys.exit(rc if rc >= 0 else 128 - rc)' "$out" "$@" 2>>"$E2E_TMP/saver.err" &
    timer=$!
    E2E_PIDS+=("$timer")
    e2e_wait_covered 5
    sleep 1
    child=$(pgrep -P "$timer" | head -1)
    if [ "$who" = slock ]; then
        "$LOCKPROBE" keys "$keys" "" >/dev/null
        e2e_wait_idle "$child" || true
        kill "$child"
        wait "$timer" || true
    else
        "$LOCKPROBE" keys "$keys" geheim
        wait "$timer" || rc=$?
        [ "$rc" = 0 ] || e2e_fail "exit $rc after the password in the tail of $keys key events"
    fi
    awk '/^[0-9.]+ [0-9.]+$/ { printf "%.6f\n", $1 + $2 }' "$out"
}
for _ in $(seq "$runs"); do
    a=$(cpu_of 0 ours "${ours[@]}" /s) b=$(cpu_of 10000 ours "${ours[@]}" /s)
    echo "$a $b" | awk '{ printf "%.0f\n", ($2 - $1) * 1000 }' >>"$E2E_TMP/keys.ours"
    [ "$slock_runs" = 1 ] || continue
    a=$(cpu_of 0 slock "${as_user[@]}") b=$(cpu_of 10000 slock "${as_user[@]}")
    echo "$a $b" | awk '{ printf "%.0f\n", ($2 - $1) * 1000 }' >>"$E2E_TMP/keys.slock"
done

echo "exec to a mapped cover at ${width}x${height}, µs, median of $runs: ours $(median <"$E2E_TMP/start.ours") ($(paste -sd' ' "$E2E_TMP/start.ours")), slock $(median <"$E2E_TMP/start.slock") ($(paste -sd' ' "$E2E_TMP/start.slock"))"
echo "CPU of 10 000 key events, ms, median of $runs: ours $(median <"$E2E_TMP/keys.ours") ($(paste -sd' ' "$E2E_TMP/keys.ours")), slock $(median <"$E2E_TMP/keys.slock") ($(paste -sd' ' "$E2E_TMP/keys.slock")); every password in the tail ended our run with 0"
