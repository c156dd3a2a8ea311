#!/usr/bin/env bash
# Wrong passwords slow the next check: after each failure the next verdict waits 2 s (longer after
# many), the notice shows at once, and the right password afterwards still ends the run with 0.
# KORVANE_GUESSES=20 runs the long case by hand (its figure is in docs/security.md).
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

guesses=${KORVANE_GUESSES:-3}
e2e_protected_profile
e2e_start_x 640 480
e2e_start_locked_saver

start=$(date +%s%N)
# Keys typed while a verdict is awaited wait in the queue, in order: each round is a wake, the
# wrong text, OK, and Return on the notice.
for ((i = 0; i < guesses; i++)); do
    xdotool key x
    sleep 0.3
    xdotool type --delay 10 falsch
    xdotool key Return
    sleep 0.3
    xdotool key Return
    sleep 0.3
done
# The right one waits its turn, then ends the run.
xdotool key x
sleep 0.3
xdotool type --delay 10 geheim
xdotool key Return
# Each verdict waits for the one before it: up to 16 s apiece after fifteen failures, 30 s after 20.
e2e_wait_exit $((guesses * 16 + 30)) || e2e_fail "the right password did not end the run after $guesses wrong ones"
[ "$E2E_RC" = 0 ] || e2e_fail "exit $E2E_RC after the right password, expected 0"
ms=$((($(date +%s%N) - start) / 1000000))
min=$((guesses * 2000))
[ "$ms" -ge "$min" ] || e2e_fail "$guesses wrong passwords and the right one took only $ms ms (at least $min expected)"
e2e_pass "$guesses wrong passwords, then the right one: $ms ms, exit 0"
