#!/usr/bin/env bash
# A protected saver that the run itself ends (its script used up, which ends it as a terminating
# signal does; its tick count) ends at once and shows no password prompt, even when the pointer has moved since the
# saver took its baseline: the window's going deactivates it, which is no wake.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

E2E_BACKEND=--backend=headless
e2e_profile PWProtected=1
# A wrong password, cancelled: the saver runs on, with the pointer away from its baseline.
wrong='3000 key shift\n+500 text abc\n+100 key Return\n+2000 move 10 10\n+300 key Escape\n'

# finish LIMIT WHAT: the saver started last ends with 0 within LIMIT seconds.
finish() {
    e2e_wait_exit "$1" || e2e_fail "$2: still running after $1 s"
    [ "$E2E_RC" = 0 ] || e2e_fail "$2: exit code $E2E_RC, expected 0"
}

printf "$wrong" >"$E2E_TMP/wrong.txt"
e2e_start_saver --seed=3 --size=320x200 --script="$E2E_TMP/wrong.txt" /s
finish 20 "the script used up after a cancelled prompt"
e2e_pass "a protected saver ends when its script is used up after a cancelled prompt"

printf '500 move 100 100\n' >"$E2E_TMP/moved.txt"
e2e_start_saver --seed=3 --size=320x200 --script="$E2E_TMP/moved.txt" --ticks=40 --record="$E2E_TMP/frames" /s
finish 20 "--ticks=40 with the pointer moved"
frames=$(find "$E2E_TMP/frames" -name 'frame-*.png' | wc -l)
[ "$frames" = 40 ] || e2e_fail "$frames frames recorded, expected 40"
e2e_pass "a protected saver ends after its tick count with the pointer moved"

# The run ends while the prompt is open, with half a password typed.
printf '3000 key shift\n+200 text ab\n' >"$E2E_TMP/open.txt"
e2e_start_saver --seed=3 --size=320x200 --script="$E2E_TMP/open.txt" /s
finish 20 "the script used up with the prompt open"
e2e_pass "a protected saver ends when its script is used up with the prompt open"
