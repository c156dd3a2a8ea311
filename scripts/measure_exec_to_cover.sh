#!/usr/bin/env bash
# Exec to a mapped cover on X, in one sitting on one Xvfb, turn about: our lock (protected
# profile), slock (Debian's suckless-tools, a capability-free copy: scripts/slock_as_user.sh) and
# the floor client (tools/x_start_floor.cpp: reads the root, maps a window, puts the picture).
# For each run the probe (korvane-x11probe exec-to-map) prints two figures from just before the
# spawn: MAPPED, the arrival of the cover's MapNotify on a connection that does nothing else, and
# FOUND, when the probe's look at the window tree confirmed the cover (what exec-to-cover prints;
# those round trips wait behind whatever the server does next for the program), and the colour
# the screen's centre showed just after (the desktop is #336699; slock's cover is black). Medians of RUNS.
#
#   scripts/measure_exec_to_cover.sh PATH-TO-korvane-bitmap6 PATH-TO-korvane-x11probe PATH-TO-korvane-x-start-floor [WIDTH HEIGHT [RUNS [EXTRA-PROGRAM...]]]
#
# EXTRA-PROGRAM: more builds of korvane-bitmap6 (an older tree, say), measured in the same turns.
# Build the programs without sanitizers (Release); the probe comes with the test build. Run as root.
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/slock_as_user.sh"
PROBE=${2:?usage: $0 PROGRAM X11PROBE X-START-FLOOR [WIDTH HEIGHT [RUNS [EXTRA...]]]}
FLOOR=${3:?usage: $0 PROGRAM X11PROBE X-START-FLOOR [WIDTH HEIGHT [RUNS [EXTRA...]]]}
width=${4:-1920}
height=${5:-1080}
runs=${6:-9}
programs=("$E2E_PROGRAM" "${@:7}")
slock=$(slock_copy) || slock=""
e2e_protected_profile
e2e_start_x "$width" "$height"
"$PROBE" paint-root 336699  # a desktop that is not black

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
wait_gone() { local end=$(($(date +%s) + 10)); while kill -0 "$1" 2>/dev/null && [ "$(date +%s)" -lt "$end" ]; do sleep 0.05; done; }
# one NAME PROGRAM...: one run, its figures appended to NAME's files, the program ended by SIGTERM.
one() {
    local name=$1 pid mapped found whose first
    shift
    read -r pid mapped found whose first < <(XDG_RUNTIME_DIR=$E2E_TMP "$PROBE" exec-to-map "$@" 2>>"$E2E_TMP/saver.err") ||
        e2e_fail "no cover from $name"
    echo "$mapped" >>"$E2E_TMP/mapped.$name"
    echo "$found" >>"$E2E_TMP/found.$name"
    echo "$whose MapNotify, first $first" >>"$E2E_TMP/whose.$name"
    sleep 0.3
    kill "$pid"
    wait_gone "$pid"
    sleep 0.2
}
names=()
for _ in $(seq "$runs"); do
    for i in "${!programs[@]}"; do
        one "ours$i" "${programs[i]}" "$E2E_BACKEND" --profile-dir="$E2E_TMP/profile" /s
    done
    [ -z "$slock" ] || one slock "$slock"
    one floor "$FLOOR"
done
for i in "${!programs[@]}"; do names+=("ours$i"); done
[ -z "$slock" ] || names+=(slock)
names+=(floor)
echo "exec to a mapped cover at ${width}x${height}, µs, median of $runs (MapNotify's arrival / the probe's look confirming it)"
for name in "${names[@]}"; do
    label=$name
    [[ $name != ours* ]] || label="${programs[${name#ours}]}"
    echo "$label: mapped $(median <"$E2E_TMP/mapped.$name") found $(median <"$E2E_TMP/found.$name")" \
        "(mapped: $(paste -sd' ' "$E2E_TMP/mapped.$name"); found: $(paste -sd' ' "$E2E_TMP/found.$name");" \
        "$(sort "$E2E_TMP/whose.$name" | uniq -c | awk '{ n = $1; $1 = ""; printf "%s%s%s", (NR > 1 ? ", " : ""), n, $0 }'))"
done
