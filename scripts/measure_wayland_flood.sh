#!/usr/bin/env bash
# The locker under a flood of input on Wayland, for each COUNT: tests/e2e/wayland_lock_flood.sh
# with a storm of that size (random pointer moves, presses and releases from a virtual pointer, as
# fast as the compositor takes them, during a protected run) under each compositor of
# scripts/e2e_wayland.sh (WL_COMPOSITORS picks). Prints the locker's anonymous memory before and
# after and how long the storm took; a run fails when the locker lost its connection (a
# compositor ends that of a client whose buffer for it fills), grew by 2 MiB or more, or the
# right password typed afterwards did not end the run with 0.
#
#   scripts/measure_wayland_flood.sh PATH-TO-korvane-bitmap6 [COUNT...]
#
# COUNT defaults to 100000 and 1000000. Build the program without sanitizers (Release) for
# figures that mean something; korvane-waylandprobe and korvane-x11probe (built with the tests)
# must lie beside it, or E2E_PROBE name the latter.
program=${1:?usage: $0 PATH-TO-korvane-bitmap6 [COUNT...]}
shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(100000 1000000)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
rc=0
for count in "${counts[@]}"; do
    echo "=== $count events"
    KORVANE_FLOOD=$count bash "$(dirname "$0")/../tests/e2e/wayland_lock_flood.sh" "$program" >"$log" 2>&1 || rc=1
    grep -E '^(===|ok:|FAIL|locker anonymous)|lost the connection' "$log" || true
done
exit $rc
