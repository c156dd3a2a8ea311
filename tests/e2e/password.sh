#!/usr/bin/env bash
# A protected saver under a real X server: a key brings the password prompt, a wrong password the
# notice, after which the saver goes on; the next key and the right password end it with 0.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

# "GEHEIH" is the stored form of "geheim"; tests/module/password/prompt_test.cpp holds the two together.
mkdir -p "$E2E_TMP/profile"
printf '[Screen Saver.Korvane Dur6]\nPWProtected=1\n\n[ScreenSaver]\nPassword=GEHEIH\n' \
    >"$E2E_TMP/profile/control.ini"

e2e_start_x 640 480
# A black desktop keeps the saver's own picture black throughout, so that any other colour in the
# middle of the screen is a dialog.
"$PROBE" solid-png "$E2E_TMP/black.png" 640 480 000000 || e2e_fail "cannot write the test picture"

# The middle of the screen, where the centred prompt stands, as RRGGBB.
middle() { "$PROBE" pixel 320 240; }

xdotool mousemove 320 240
e2e_start_saver --desktop="$E2E_TMP/black.png" --seed=1 /s
e2e_wait_covered 5
[ "$(middle)" = 000000 ] || e2e_fail "the saver's screen is not black in the middle: $(middle)"
"$PROBE" cursor-hidden || e2e_fail "the pointer is visible over the saver"

# Each key is handled in order: the prompt exists before the next key is read. The waking key
# types a letter, which belongs to the saver window and must not land in the prompt.
xdotool key g
e2e_still_running 0.6 || e2e_fail "a key ended the protected saver (exit $E2E_RC)"
[ "$(middle)" != 000000 ] || e2e_fail "no prompt in the middle of the screen"
e2e_pass "a key brings the prompt"
# The pointer has not moved, and it stands on the prompt: the prompt's arrow shows it.
"$PROBE" cursor-hidden && e2e_fail "the pointer stays hidden over the prompt"
e2e_pass "the pointer shows over the prompt"

xdotool type --delay 30 falsch
xdotool key Return
e2e_still_running 0.6 || e2e_fail "a wrong password ended the saver (exit $E2E_RC)"
[ "$(middle)" != 000000 ] || e2e_fail "nothing in the middle of the screen after a wrong password"
e2e_pass "a wrong password keeps the saver running behind the notice"

xdotool key Return
e2e_still_running 0.8 || e2e_fail "dismissing the notice ended the saver (exit $E2E_RC)"
[ "$(middle)" = 000000 ] || e2e_fail "the prompt or the notice is still shown: $(middle)"
"$PROBE" cursor-hidden || e2e_fail "the pointer shows over the saver again"
e2e_pass "after the notice the prompt is gone, the saver goes on and hides the pointer"

xdotool key x
xdotool type --delay 30 GeHeim
xdotool key Return
e2e_wait_exit 3 || e2e_fail "the right password did not end the saver within 3 seconds"
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC after the right password, expected 0"
"$PROBE" covered && e2e_fail "the cover window is still there"
e2e_pass "the right password, in another letter case, after a letter that woke the saver, ends it with 0"
