#!/usr/bin/env bash
# The back end's entries for the locker, through the build's seam driver on two outputs side by
# side: a wait with no deadline returns as soon as a descriptor given to WakeOn is readable (each
# command reaches the driver only that way) or hung up; DialogArea is the output under the
# pointer, the first output while no pointer has been seen.
source "$(dirname "$0")/../../scripts/e2e_wayland.sh"
wl_each_compositor "$@"

wl_start_sway 640 480 2
[ -x "$WL_SEAM" ] || wl_skip "$WL_SEAM is not built"
wl_start_pointer
wl_pointer move 100 100

mkfifo "$E2E_TMP/seam.in" "$E2E_TMP/seam.out"
wl_own "$E2E_TMP/seam.in" "$E2E_TMP/seam.out"
exec {seam_out}<>"$E2E_TMP/seam.out"
wl_prefix
"${WL_PREFIX[@]}" "$WL_SEAM" <"$E2E_TMP/seam.in" >"$E2E_TMP/seam.out" 2>>"$E2E_TMP/seam.err" &
E2E_PIDS+=($!)
exec {seam_in}>"$E2E_TMP/seam.in"
read -r -t 10 -u "$seam_out" line && [ "$line" = covered ] || e2e_fail "the seam driver did not cover: $(cat "$E2E_TMP/seam.err")"

ask() {  # COMMAND: its answer
    echo "$1" >&"$seam_in"
    local answer
    read -r -t 3 -u "$seam_out" answer || e2e_fail "no answer to '$1' within 3 s: the wait did not wake"
    echo "$answer"
}

# Before any pointer event the compositor may not have told where the pointer is (sway 1.10
# tells nothing until it moves): the first output, or the one under the pointer.
first=$(ask area)
[ "$first" = "area 0 0 640 480" ] || e2e_fail "the dialog area at the start is '$first', expected the first output"
e2e_pass "a readable WakeOn descriptor ends a wait without deadline; the dialog area starts on the first output"

for case in "1000 100|area 640 0 1280 480" "700 470|area 640 0 1280 480" "100 100|area 0 0 640 480" "639 0|area 0 0 640 480"; do
    point=${case%|*} want=${case#*|}
    wl_pointer move $point
    # The move reaches the driver as an event of its own, a moment after the command may: asked
    # again for a while before it counts as wrong.
    for _ in $(seq 20); do
        got=$(ask area)
        [ "$got" = "$want" ] && break
        sleep 0.05
    done
    [ "$got" = "$want" ] || e2e_fail "with the pointer at $point the dialog area is '$got', expected '$want'"
done
e2e_pass "the dialog area is the output under the pointer"

# An output that goes away makes the shared screen again, and the wait ends for that alone (no
# input comes meanwhile): the locker replaces its saver process at once, not at the next key.
# sway 1.7 can neither unplug a headless output nor take a disabled one out of the layout its
# clients see; there this part has nothing to look at.
# The virtual pointer goes first: with no pointer on the seat no event comes with the change.
pointer_pid=${WL_POINTER_PID:-}  # bash forgets a coprocess's id once it has ended
if [ -n "$pointer_pid" ]; then
    kill "$pointer_pid" 2>/dev/null || true
    wait "$pointer_pid" 2>/dev/null || true
fi
sleep 0.3
ask area >/dev/null  # what the pointer's end brought has been waited out
gone=1
if [ "$WL_KIND" = sway ]; then wl_swaymsg "output HEADLESS-2 unplug" >/dev/null 2>&1 || gone=""
else wl_tool wlr-randr --output HEADLESS-2 --off || e2e_fail "labwc could not switch HEADLESS-2 off"
fi
if [ -n "$gone" ]; then
    read -r -t 3 -u "$seam_out" line || e2e_fail "the screen made again did not end the wait within 3 s"
    [ "$line" = "remade 640 480" ] || e2e_fail "after the second output went the driver said '$line'"
    e2e_pass "a screen made again for a smaller layout ends a wait without deadline"
else
    echo "this sway cannot unplug an output: no screen made again to look at"
fi

# A hung-up descriptor wakes the wait too.
exec {seam_in}>&-
read -r -t 3 -u "$seam_out" line || e2e_fail "closing the driver's input did not wake its wait"
[ "$line" = hangup ] || e2e_fail "after its input closed the driver said '$line'"
e2e_pass "a hung-up WakeOn descriptor ends the wait"
