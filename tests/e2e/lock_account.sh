#!/usr/bin/env bash
# --unlock=account on X with the real helper and the real libpam, under libpam-wrapper with
# pam_matrix and a password file of the test's own: the shared password no longer ends the run,
# the account's does; the profile's [korvane-bitmap6] Unlock=account does the same without the
# option, and protects even with PWProtected=0; a PAM module that never answers is a failed check
# (the lock goes on, the next check works); without the service file nothing is covered.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

WRAPPER=$(pkg-config --libs pam_wrapper 2>/dev/null | tr -d " " || true)
MODULES=$(pkg-config --variable=modules pam_wrapper 2>/dev/null || true)
if [ ! -f "$WRAPPER" ] || [ ! -f "$MODULES/pam_matrix.so" ]; then
    echo "SKIP: libpam-wrapper is not installed"
    exit 77
fi
HANG=$(cd "$(dirname "$E2E_PROGRAM")" && pwd)/korvane_pam_hang.so
[ -f "$HANG" ] || e2e_fail "no test PAM module at $HANG (it is built with the tests)"

SERVICES=$E2E_TMP/services
mkdir -p "$SERVICES"
user=$(id -un)
printf '%s:Konto-Pa55:korvane-bitmap6\n' "$user" >"$E2E_TMP/passdb"
matrix() {
    printf 'auth required %s passdb=%s\naccount required %s passdb=%s\n' \
        "$MODULES/pam_matrix.so" "$E2E_TMP/passdb" "$MODULES/pam_matrix.so" "$E2E_TMP/passdb" \
        >"$SERVICES/korvane-bitmap6"
}
# The program and so the helper run under the wrapper; it is preloaded ahead of the sanitizers'
# runtime, and pam_wrapper 1.1.4 reads the second name for its deep binding.
E2E_SAVER_PREFIX=(env LD_PRELOAD="$WRAPPER" PAM_WRAPPER=1 PAM_WRAPPER_SERVICE_DIR="$SERVICES"
    PAM_WRAPPER_DISABLE_DEEPBIND=1 UID_WRAPPER_DISABLE_DEEPBIND=1
    ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0)

# Protection off, the shared password "geheim" stored.
mkdir -p "$E2E_TMP/profile"
printf '[Screen Saver.Korvane Dur6]\nPWProtected=0\n\n[ScreenSaver]\nPassword=GEHEIH\n' >"$E2E_TMP/profile/control.ini"
e2e_start_x 640 480

type_password() {  # TEXT: a key for the prompt, the text, Return
    xdotool key x
    sleep 0.4
    xdotool type --delay 30 "$1"
    xdotool key Return
}

# No service file: refused with one line before anything is covered.
e2e_start_saver --unlock=account /s
e2e_wait_exit 10 || e2e_fail "no service file: the run did not end"
[ "$E2E_RC" = 1 ] || e2e_fail "no service file: exit $E2E_RC, expected 1"
grep -q "PAM service file /etc/pam.d/korvane-bitmap6 is missing; nothing was covered" "$E2E_TMP/saver.err" ||
    e2e_fail "no service file: the line that says so is missing"
"$PROBE" covered && e2e_fail "no service file: the screen is covered"
e2e_pass "--unlock=account without the PAM service is refused with 1, nothing covered"
: >"$E2E_TMP/saver.err"

matrix
e2e_start_locked_saver --unlock=account
xdotool key x
e2e_still_running 0.5 || e2e_fail "a key ended the run under --unlock=account with PWProtected=0 (exit $E2E_RC)"
xdotool type --delay 30 geheim
xdotool key Return
e2e_still_running 1 || e2e_fail "the shared password ended an account lock (exit $E2E_RC)"
xdotool key Return  # the notice
e2e_pass "under --unlock=account the run is protected and the shared password does not end it"
sleep 1.5           # the delay after a wrong password
type_password Konto-Pa55
e2e_wait_exit 8 || e2e_fail "the account's password did not end the run"
[ "$E2E_RC" = 0 ] || e2e_fail "exit $E2E_RC after the account's password, expected 0"
e2e_pass "the account's password ends the run with 0"

# The profile's choice, no option; a module that never answers first.
printf '[korvane-bitmap6]\nUnlock=Account\n' >>"$E2E_TMP/profile/control.ini"
printf 'auth required %s\n' "$HANG" >"$SERVICES/korvane-bitmap6"
e2e_start_locked_saver
type_password Konto-Pa55
e2e_still_running 11 || e2e_fail "a PAM module that never answers ended the run (exit $E2E_RC)"
grep -q "did not answer within 10000 ms" "$E2E_TMP/saver.err" || e2e_fail "the hung check was not given up"
[ -z "$(pgrep -f korvane-auth -P "$SAVER_PID" || true)" ] || e2e_fail "the hung helper is still there"
e2e_pass "a PAM module that never answers is a failed check after 10 s; the lock goes on"
xdotool key Return  # the notice
matrix
sleep 2
type_password Konto-Pa55
e2e_wait_exit 8 || e2e_fail "the account's password did not end the run after a failed check"
[ "$E2E_RC" = 0 ] || e2e_fail "exit $E2E_RC after the account's password, expected 0"
e2e_pass "with Unlock=Account in the profile the account's password ends the run, the check after a hung one works"
