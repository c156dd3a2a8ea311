#!/usr/bin/env bash
# Only the locker decides: a hung saver process (SIGSTOP) is noticed within 3 s and replaced, the
# saver process's own ending (SIGTERM to it) unlocks nothing under protection, the profile moved
# away or made unreadable during the run changes nothing, and a profile that cannot be read at the
# start refuses the run before anything is covered. The right password still ends it with 0.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_protected_profile
e2e_start_x 640 480
e2e_start_locked_saver
saver=$(e2e_saver_process)

# Hung: stopped, it answers nothing; the locker kills it and starts another.
kill -STOP "$saver"
start=$(date +%s%N)
next=$(e2e_saver_process 6 "$saver") || e2e_fail "no new saver process within 6 s of SIGSTOP"
ms=$((($(date +%s%N) - start) / 1000000))
[ "$ms" -le 3500 ] || e2e_fail "the hung saver process was replaced only after $ms ms"
e2e_pass "a stopped saver process is replaced after $ms ms"
saver=$next

# Its own ending without the password: under protection it is a saver process gone wrong.
kill -TERM "$saver"
e2e_still_running 1 || e2e_fail "SIGTERM to the saver process ended the protected run (exit $E2E_RC)"
saver=$(e2e_saver_process 5 "$saver") || e2e_fail "no saver process after its own end"
e2e_pass "the saver process's own end does not unlock"

# The settings were read at the start: moving the profile away turns nothing off.
mv "$E2E_TMP/profile/control.ini" "$E2E_TMP/moved.ini"
xdotool key x
e2e_still_running 0.8 || e2e_fail "with the profile moved away a key ended the protected run (exit $E2E_RC)"
xdotool key Escape
sleep 0.3
e2e_unlock "with the profile moved away"

# Unreadable at the start (a folder in its place reads as one that cannot be read, even as root):
# one line, exit 1, nothing covered.
mkdir "$E2E_TMP/profile/control.ini"
: >"$E2E_TMP/saver.err"
e2e_start_saver /s
e2e_wait_exit 5 || e2e_fail "an unreadable profile did not end the run"
[ "$E2E_RC" = 1 ] || e2e_fail "exit $E2E_RC with an unreadable profile, expected 1"
grep -q "control.ini" "$E2E_TMP/saver.err" || e2e_fail "no word of the profile: $(cat "$E2E_TMP/saver.err")"
[ "$(grep -vc 'LeakSanitizer\|^$' "$E2E_TMP/saver.err")" -ge 1 ] || e2e_fail "nothing said"
if "$PROBE" cover 300 >/dev/null 2>&1; then e2e_fail "a cover was shown with an unreadable profile"; fi
e2e_pass "an unreadable profile at the start: exit 1, nothing covered"
