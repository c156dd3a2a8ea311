#!/usr/bin/env bash
# The lock's cover shows the desktop's picture from the moment it maps, never black in between,
# and only with both grabs held: at a real screen's size, with Composite's overlay window (the
# cover lives in it) and without.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"
e2e_protected_profile

wait_gone() { local end=$(($(date +%s) + 10)); while kill -0 "$1" 2>/dev/null && [ "$(date +%s)" -lt "$end" ]; do sleep 0.05; done; }

check() {  # LABEL
    local run pid mapped found whose first
    "$PROBE" paint-root 336699
    for run in 1 2 3; do
        read -r pid mapped found whose first < <(XDG_RUNTIME_DIR=$E2E_TMP "$PROBE" exec-to-map "$E2E_PROGRAM" \
            "$E2E_BACKEND" --profile-dir="$E2E_TMP/profile" /s 2>>"$E2E_TMP/saver.err") || e2e_fail "$1: no cover mapped"
        E2E_PIDS+=("$pid")
        [ "$first" = 336699 ] || e2e_fail "$1, run $run: the cover first showed $first, not the desktop's 336699"
        "$PROBE" grabs-held || e2e_fail "$1, run $run: the cover is up without both grabs held"
        kill "$pid"
        wait_gone "$pid"
        ! kill -0 "$pid" 2>/dev/null || e2e_fail "$1, run $run: the lock did not end on SIGTERM"
        "$PROBE" covered && e2e_fail "$1, run $run: the cover stayed after the lock ended"
    done
    e2e_pass "$1: the cover showed the desktop from its map, with the grabs held ($whose MapNotify after $mapped µs)"
}

e2e_start_x 1920 1080
check composite
kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null || true

E2E_XVFB_ARGS="-extension Composite"
e2e_start_x 1920 1080
xdpyinfo | grep -q Composite && e2e_fail "the server still offers Composite"
check "no composite"
