#!/usr/bin/env bash
# Readiness for idle daemons on X: --ready-fd gets its newline and $XSS_SLEEP_LOCK_FD is closed
# only once the cover is mapped and both grabs are held, neither reaches the saver process, and
# --daemonize returns 0 at that moment while the lock goes on (1 when the lock cannot be had).
# Prints how long after the cover mapped each word came.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_protected_profile
e2e_start_x 640 480
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# watch FIFO OUT: in the background, the probe times the program's word on FIFO against the
# cover's map and asks the server at that moment whether the cover is mapped and both grabs are
# held. OUT gets "newline|closed MS covered|bare held|free".
watch() {
    "$PROBE" ready-lag "$1" 20000 >"$2" &
    E2E_PIDS+=($!)
}

# The cover's map, as the server announces it.
watch_map() {
    ( "$PROBE" cover 20000 >/dev/null && now_ms >"$1" ) &
    E2E_PIDS+=($!)
}

# The descriptor is opened for the program alone (descriptor 7), not for the shell around it.
export KORVANE_READY_FIFO=$E2E_TMP/ready
E2E_SAVER_PREFIX=(bash -c 'exec "$@" 7>"$KORVANE_READY_FIFO"' with-ready)

run_case() {  # NAME ARGS...: one run; checks what came and when, then unlocks
    local name=$1 result map
    shift
    rm -f "$KORVANE_READY_FIFO" "$E2E_TMP/word"
    mkfifo "$KORVANE_READY_FIFO"
    watch "$KORVANE_READY_FIFO" "$E2E_TMP/word"
    e2e_start_locked_saver "$@"
    local end=$(($(now_ms) + 10000))
    while [ ! -s "$E2E_TMP/word" ] && [ "$(now_ms)" -lt "$end" ]; do sleep 0.02; done
    read -r word lag cover grabs <"$E2E_TMP/word" || e2e_fail "$name: no word from the program"
    # The lag is the probe's two readings apart: a word and a map read in the same wake of the
    # probe come out a few ms either way. What the server says at the word is the check.
    echo "$name: $word $lag ms after the cover mapped"
    [ "$cover $grabs" = "covered held" ] || e2e_fail "$name: told while $cover and the grabs $grabs"
    local sp
    sp=$(e2e_saver_process) || e2e_fail "$name: no saver process"
    for fd in /proc/"$sp"/fd/*; do
        [ "$(readlink "$fd")" = "$KORVANE_READY_FIFO" ] && e2e_fail "$name: the saver process holds the descriptor"
    done
    tr '\0' '\n' <"/proc/$sp/environ" | grep -q '^XSS_SLEEP_LOCK_FD=' && e2e_fail "$name: the saver process sees XSS_SLEEP_LOCK_FD"
    EXPECTED_WORD=$word
    e2e_unlock "$name"
}

run_case "--ready-fd" --ready-fd=7
[ "$EXPECTED_WORD" = newline ] || e2e_fail "--ready-fd: the descriptor closed without a newline"
e2e_pass "--ready-fd gets its newline once the cover is mapped and both grabs are held"

E2E_SAVER_PREFIX=(env XSS_SLEEP_LOCK_FD=7 bash -c 'exec "$@" 7>"$KORVANE_READY_FIFO"' with-ready)
run_case "XSS_SLEEP_LOCK_FD"
[ "$EXPECTED_WORD" = closed ] || e2e_fail "XSS_SLEEP_LOCK_FD: something was written to it"
e2e_pass "XSS_SLEEP_LOCK_FD is closed once the cover is mapped and both grabs are held"

# --daemonize: the caller's command returns 0 when the lock holds; the lock goes on without it.
E2E_SAVER_PREFIX=()
rm -f "$E2E_TMP/mapped"
watch_map "$E2E_TMP/mapped"
e2e_start_saver --desktop="$E2E_TMP/black.png" --seed=1 --daemonize /s
e2e_wait_exit 10 || e2e_fail "--daemonize did not return within 10 s"
returned=$(now_ms)
[ "$E2E_RC" = 0 ] || e2e_fail "--daemonize returned $E2E_RC, expected 0"
"$PROBE" covered || e2e_fail "--daemonize returned before the cover was mapped"
"$PROBE" grabs-held || e2e_fail "--daemonize returned before both grabs were held"
read -r map <"$E2E_TMP/mapped" || e2e_fail "--daemonize: the cover's map was not seen"
echo "--daemonize: returned $((returned - map)) ms after the cover mapped"
# The lock that went on leads a session of its own.
locker=$(ps -eo pid=,sid=,args= | awk -v d="--profile-dir=$E2E_TMP/profile" '$1 == $2 && index($0, d) && /--daemonize/ { print $1 }' | head -1)
[ -n "$locker" ] || e2e_fail "--daemonize: no locker goes on"
E2E_PIDS+=("$locker")
SAVER_PID=$locker e2e_saver_process >/dev/null || e2e_fail "--daemonize: the locker has no saver process"
xdotool key x
sleep 0.5
xdotool type --delay 30 geheim
xdotool key Return
for _ in $(seq 100); do kill -0 "$locker" 2>/dev/null || break; sleep 0.05; done
kill -0 "$locker" 2>/dev/null && e2e_fail "--daemonize: the right password did not end the lock"
"$PROBE" covered && e2e_fail "--daemonize: the cover is still there after the lock ended"
e2e_pass "--daemonize returns 0 once the lock holds; the lock goes on until the right password"

# A lock that cannot be had: the caller hears 1, and nothing is covered.
"$PROBE" hold-grab 8000 >"$E2E_TMP/held" &
E2E_PIDS+=($!)
for _ in $(seq 100); do [ -s "$E2E_TMP/held" ] && break; sleep 0.05; done
e2e_start_saver --desktop="$E2E_TMP/black.png" --daemonize /s
e2e_wait_exit 10 || e2e_fail "--daemonize did not return when the grab was busy"
[ "$E2E_RC" = 1 ] || e2e_fail "--daemonize returned $E2E_RC without the lock, expected 1"
"$PROBE" covered && e2e_fail "covered without the lock"
e2e_pass "--daemonize returns 1 when the lock cannot be had"
