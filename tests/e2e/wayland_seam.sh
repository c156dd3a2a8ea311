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

# A hung-up descriptor wakes the wait too.
exec {seam_in}>&-
read -r -t 3 -u "$seam_out" line || e2e_fail "closing the driver's input did not wake its wait"
[ "$line" = hangup ] || e2e_fail "after its input closed the driver said '$line'"
e2e_pass "a hung-up WakeOn descriptor ends the wait"
