# Shared by the end-to-end scripts in tests/e2e/: a private Xvfb on a free display, a small probe
# client (the build's korvane-x11probe, named by $E2E_PROBE or found beside the program), the
# program under test, and a clean-up that leaves nothing running. Every wait is for an event (a
# process ending, a window being mapped) with a time limit; nothing polls.
#
# A script sources this file with the program's path as its first argument.

set -euo pipefail

E2E_PROGRAM=${1:?usage: $0 PATH-TO-korvane-bitmap6}
E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/korvane-e2e.XXXXXX")
E2E_PIDS=()
E2E_RC=0
PROBE=${E2E_PROBE:-$(dirname "$E2E_PROGRAM")/korvane-x11probe}
E2E_BACKEND=--backend=x11
E2E_SAVER_PREFIX=()

e2e_cleanup() {
    # Newest first, so that the clients are gone before their X server.
    local i pid
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${E2E_PIDS[i]}
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_fail() {
    echo "FAIL: $*" >&2
    if [ -s "$E2E_TMP/saver.err" ]; then
        echo "--- program's standard error:" >&2
        cat "$E2E_TMP/saver.err" >&2
    fi
    exit 1
}

e2e_pass() { echo "ok: $*"; }

# Skips (exit 77) only when a tool the tests need is not installed.
e2e_need_tools() {
    local tool
    for tool in Xvfb xdotool; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
    [ -x "$PROBE" ] || e2e_fail "no probe at $PROBE (build the korvane-x11probe target)"
}

# e2e_start_x WIDTH HEIGHT [DEPTH]: starts Xvfb (white root, 24-bit unless DEPTH says otherwise) on
# a display number it picks itself and exports DISPLAY once the server accepts connections; builds
# E2E_XVFB_ARGS may hold more Xvfb options.
e2e_start_x() {
    e2e_need_tools
    local fifo=$E2E_TMP/displayfd.$RANDOM n=""
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${1}x${2}x${3:-24}" -nolisten tcp -noreset -wr ${E2E_XVFB_ARGS:-} 3>"$fifo" >"$E2E_TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    E2E_PIDS+=("$XVFB_PID")
    if ! read -r -t 20 n <"$fifo" || [ -z "$n" ]; then
        cat "$E2E_TMP/xvfb.log" >&2
        e2e_fail "Xvfb did not start"
    fi
    export DISPLAY=:$n
    unset XSCREENSAVER_WINDOW
}

# e2e_start_resizable WIDTH HEIGHT: a screen that can change size: Xephyr (-resizeable) in a
# window of a larger Xvfb. Exports DISPLAY as Xephyr's; OUTER_DISPLAY is the Xvfb's and
# NESTED_WINDOW the Xephyr window on it, which e2e_resize_screen resizes.
e2e_start_resizable() {
    command -v Xephyr >/dev/null || { echo "SKIP: Xephyr is not installed"; exit 77; }
    e2e_start_x 2000 1500
    OUTER_DISPLAY=$DISPLAY
    local fifo=$E2E_TMP/xephyrfd.$RANDOM n=""
    mkfifo "$fifo"
    Xephyr -displayfd 3 -resizeable -screen "${1}x${2}" -nolisten tcp -noreset 3>"$fifo" >"$E2E_TMP/xephyr.log" 2>&1 &
    E2E_PIDS+=($!)
    if ! read -r -t 20 n <"$fifo" || [ -z "$n" ]; then
        cat "$E2E_TMP/xephyr.log" >&2
        e2e_fail "Xephyr did not start"
    fi
    NESTED_WINDOW=$(xdotool search --class Xephyr | head -1)
    [ -n "$NESTED_WINDOW" ] || e2e_fail "no Xephyr window on the outer display"
    export DISPLAY=:$n
}

# e2e_resize_screen WIDTH HEIGHT: the nested screen takes the new size (RandR in Xephyr).
e2e_resize_screen() {
    DISPLAY=$OUTER_DISPLAY xdotool windowsize "$NESTED_WINDOW" "$1" "$2"
}

# e2e_protected_profile: password protection on, with the password "geheim" (stored as "GEHEIH";
# tests/module/password/prompt_test.cpp holds the two together).
e2e_protected_profile() {
    mkdir -p "$E2E_TMP/profile"
    printf '[Screen Saver.Korvane Dur6]\nPWProtected=1\n\n[ScreenSaver]\nPassword=GEHEIH\n' \
        >"$E2E_TMP/profile/control.ini"
}

# e2e_unlock WHAT: a key brings the prompt, the right password ends the run with 0. Keys typed
# before (while a saver process was replaced, say) may have opened the prompt already and stand in
# its field: it is emptied first.
e2e_unlock() {
    xdotool key x
    e2e_still_running 0.5 || e2e_fail "$1: a key ended the protected saver (exit $E2E_RC)"
    xdotool key --delay 10 $(printf 'BackSpace %.0s' {1..21})
    xdotool type --delay 30 geheim
    xdotool key Return
    e2e_wait_exit 5 || e2e_fail "$1: the right password did not end the saver"
    [ "$E2E_RC" = 0 ] || e2e_fail "$1: exit code $E2E_RC after the right password, expected 0"
    e2e_pass "$1: the right password ends the run with 0"
}

# e2e_prompt_once: the prompt and its notice once (a wrong password, then Escapes), so that what
# they load the first time (the font, its glyphs) is not taken for growth later.
e2e_prompt_once() {
    xdotool key x
    sleep 0.3
    xdotool type --delay 20 falsch
    xdotool key Return
    sleep 0.3
    for _ in 1 2 3; do xdotool key Escape; sleep 0.2; done
}

# e2e_wait_idle PID...: returns once the processes used no CPU time over 200 ms (false after 60 s).
e2e_wait_idle() {
    local before now end=$(($(date +%s) + 60))
    cpu_ticks() { local p t=0; for p in "$@"; do t=$((t + $(awk '{ print $14 + $15 }' "/proc/$p/stat" 2>/dev/null || echo 0))); done; echo "$t"; }
    before=$(cpu_ticks "$@")
    while [ "$(date +%s)" -lt "$end" ]; do
        sleep 0.2
        now=$(cpu_ticks "$@")
        [ "$now" = "$before" ] && return 0
        before=$now
    done
    return 1
}

# e2e_anon_kib PID: the process's anonymous resident memory in KiB (0 once it is gone).
e2e_anon_kib() { awk '/^RssAnon/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# e2e_anon_maps PID: anonymous KiB per mapping ("START-END NAME KIB", NAME "unnamed" where no file,
# heap or stack names it), so that a failure can say where growth went: the heap, or a mapping of
# the sanitizer's own.
e2e_anon_maps() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { range = $1; name = NF >= 6 ? $6 : "unnamed" }
         /^Anonymous:/ && $2 > 0 { print range, name, $2 }' "/proc/$1/smaps" 2>/dev/null || true
}
# e2e_grown_maps BEFORE AFTER: the three mappings that grew most between two e2e_anon_maps.
e2e_grown_maps() {
    awk 'NR == FNR { was[$1] = $3; next } { d = $3 - was[$1]; if (d > 0) print d, $2, $1 }' \
        <(echo "$1") <(echo "$2") | sort -rn | head -n 3 | awk '{ printf "%s+%s KiB in %s %s", sep, $1, $2, $3; sep = ", " }'
}

# e2e_after_storm BEFORE SAVER EVENTS WHAT [MAPS]: once a storm of EVENTS has been sent, with the
# locker's anonymous memory BEFORE it (and its e2e_anon_maps, MAPS, if given): the locker is looked
# at while it may still be working through it and again once it is done; the run must go on with
# the same saver process (SAVER), and the locker grow by less than 2 MiB. WHAT ends the line of
# figures.
e2e_after_storm() {
    local before=$1 saver=$2 events=$3 grown now after where=""
    grown=$(($(e2e_anon_kib "$SAVER_PID") - before))
    e2e_still_running 2 || e2e_fail "the storm ended the protected saver (exit $E2E_RC)"
    now=$(pgrep -P "$SAVER_PID" -x korvane-bitmap6 | head -1 || true)
    [ "$now" = "$saver" ] || e2e_fail "the saver process was replaced during the storm"
    after=$(e2e_anon_kib "$SAVER_PID")
    [ "$((after - before))" -gt "$grown" ] && grown=$((after - before))
    echo "locker anonymous memory: $before KiB before, $after KiB after $events events$4 (at most +$grown KiB)"
    [ -n "${5:-}" ] && where=" ($(e2e_grown_maps "$5" "$(e2e_anon_maps "$SAVER_PID")"))"
    [ "$grown" -lt 2048 ] || e2e_fail "the locker's memory grew by $grown KiB under $events events$where"
}

# e2e_start_locked_saver ARGS...: the lock tests' start on their 640 x 480 screens: a black
# picture for the saver (so that anything of the desktop's colour on screen is the desktop
# itself), the saver covering, and its saver process joined to the locker.
e2e_start_locked_saver() {
    "$PROBE" solid-png "$E2E_TMP/black.png" 640 480 000000 || e2e_fail "cannot write the test picture"
    e2e_start_saver --desktop="$E2E_TMP/black.png" --seed=1 "$@" /s
    e2e_wait_covered 5
    e2e_saver_process >/dev/null || e2e_fail "no saver process under the locker"
}

# e2e_lock_probe: the hostile client of the lock tests, built with them, is there.
LOCKPROBE=${E2E_LOCKPROBE:-$(dirname "$E2E_PROGRAM")/korvane-x11lock}
e2e_lock_probe() {
    [ -x "$LOCKPROBE" ] || e2e_fail "no lock probe at $LOCKPROBE (it is built with the tests)"
}

# e2e_saver_process [SECONDS [PREVIOUS]]: prints the pid of the saver process that the locker
# (SAVER_PID) runs, once it has joined the locker, waiting up to SECONDS (default 5) for one that
# is not PREVIOUS. No event tells of a new process: this one looks at the process table.
e2e_saver_process() {
    local limit=${1:-5} previous=${2:-} pid="" end
    end=$(($(date +%s%N) + ${limit%.*} * 1000000000))
    while [ "$(date +%s%N)" -lt "$end" ]; do
        pid=$(pgrep -P "$SAVER_PID" -x korvane-bitmap6 | head -1 || true)
        if [ -n "$pid" ] && [ "$pid" != "$previous" ]; then
            echo "$pid"
            return 0
        fi
        sleep 0.02
    done
    return 1
}

# e2e_start_saver ARGS...: starts the program on the X display (E2E_BACKEND) in the background,
# with its own lock and profile folders, through E2E_SAVER_PREFIX when that is set. SAVER_PID names it; its exit code will arrive on SAVER_FD (a pipe, so
# an exit is never missed however early it comes). Its standard error goes to $E2E_TMP/saver.err.
e2e_start_saver() {
    local fifo=$E2E_TMP/saver.$$.$RANDOM
    mkfifo "$fifo"
    exec {SAVER_FD}<>"$fifo"
    rm -f "$fifo"
    (
        XDG_RUNTIME_DIR=$E2E_TMP "${E2E_SAVER_PREFIX[@]}" "$E2E_PROGRAM" "$E2E_BACKEND" --profile-dir="$E2E_TMP/profile" "$@" \
            2>>"$E2E_TMP/saver.err" {SAVER_FD}>&- &
        echo $! >&"$SAVER_FD"
        rc=0
        wait $! || rc=$?
        echo "$rc" >&"$SAVER_FD"
    ) &
    E2E_PIDS+=($!)
    read -r -u "$SAVER_FD" SAVER_PID
    E2E_PIDS+=("$SAVER_PID")
}

# e2e_wait_exit SECONDS [PID FD]: waits at most SECONDS (fractions allowed) for the saver to end
# and sets E2E_RC to its exit code; returns 1, after ending it, when it was still running.
e2e_wait_exit() {
    local limit=$1 pid=${2:-$SAVER_PID} fd=${3:-$SAVER_FD}
    if read -r -t "$limit" -u "$fd" E2E_RC; then return 0; fi
    kill "$pid" 2>/dev/null || true
    read -r -t 5 -u "$fd" E2E_RC || kill -9 "$pid" 2>/dev/null || true
    return 1
}

# e2e_still_running SECONDS [PID FD]: true when the saver has not ended after SECONDS. Watching for
# the absence of an exit needs a fixed time to watch over.
e2e_still_running() {
    local fd=${3:-$SAVER_FD}
    if read -r -t "$1" -u "$fd" E2E_RC; then return 1; fi
    return 0
}

# e2e_wait_covered SECONDS: waits until an override-redirect window covers the whole root.
e2e_wait_covered() {
    "$PROBE" cover "$(awk "BEGIN { print int($1 * 1000) }")" >/dev/null || e2e_fail "the screen was not covered within $1 s"
}

# e2e_frame_points DIR N...: makes the recorded frames N... of a run with --record=DIR named
# pipes, so that the program waits at that frame until e2e_wait_frame takes it.
e2e_frame_points() {
    local dir=$1 n
    shift
    mkdir -p "$dir"
    for n in "$@"; do mkfifo "$dir/$(printf 'frame-%05d.png' "$n")"; done
}

# e2e_wait_frame DIR N SECONDS: waits until the program has written frame N (made a pipe by
# e2e_frame_points) and keeps it as DIR/got-N.png: the program is then past its N-th tick. The
# pipe goes once read: a saver process started again under the locker records from frame 1 anew,
# and a pipe nobody reads would stall it until it is killed as hung.
e2e_wait_frame() {
    local pipe=$1/$(printf 'frame-%05d.png' "$2")
    timeout "$3" cat "$pipe" >"$1/got-$2.png" || e2e_fail "frame $2 did not come within $3 s"
    rm -f "$pipe"
}

# e2e_profile KEY=VALUE...: writes the saver's settings (Speed, PWProtected in the saver's section;
# introType in the collection's) into the profile the program is started with.
e2e_profile() {
    local kv own=() shared=()
    for kv in "$@"; do
        case $kv in
            introType=*) shared+=("$kv") ;;
            *) own+=("$kv") ;;
        esac
    done
    mkdir -p "$E2E_TMP/profile"
    {
        echo "[Screen Saver.Korvane Dur6]"
        printf '%s\n' "${own[@]}"
        echo "[Screen Saver.Korvane]"
        printf '%s\n' "${shared[@]}"
    } >"$E2E_TMP/profile/control.ini"
}
