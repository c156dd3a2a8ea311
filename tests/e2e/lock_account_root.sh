#!/usr/bin/env bash
# The account's password with the machine's real PAM stack: run as root (as CI runs), this makes a
# throwaway account with useradd and chpasswd, installs /etc/pam.d/korvane-bitmap6 as the package
# does (unless it is there already), and runs the lock under Xvfb as that account, where pam_unix
# (through unix_chkpwd) checks the account's own password: a wrong one keeps the lock, the right
# one ends it with 0. The account and a service file it installed are removed whatever happens.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: making an account needs root"
    exit 77
fi
for tool in useradd chpasswd userdel setpriv; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -f /etc/pam.d/common-auth ] && [ -f /etc/pam.d/common-account ] || { echo "SKIP: no Debian PAM stack"; exit 77; }

ACCOUNT=korvane-pam$$
SERVICE=/etc/pam.d/korvane-bitmap6
OURS=""
# After the shared clean-up has ended the lock (its saver process and helper go with it), the
# account goes once none of its processes is left, and the service file if this test put it there.
root_cleanup() {
    if [ -n "$OURS" ]; then rm -f "$SERVICE"; fi
    for _ in $(seq 100); do pgrep -u "$ACCOUNT" >/dev/null 2>&1 || break; sleep 0.05; done
    userdel "$ACCOUNT" 2>/dev/null || userdel --force "$ACCOUNT" 2>/dev/null || true
}
trap 'e2e_cleanup; root_cleanup' EXIT

useradd --no-create-home --shell /usr/sbin/nologin "$ACCOUNT" || e2e_fail "useradd failed"
echo "$ACCOUNT:Wald-5tein" | chpasswd || e2e_fail "chpasswd failed"
if [ ! -e "$SERVICE" ]; then
    OURS=1
    install -m 0644 "$E2E_ROOT/packaging/pam/korvane-bitmap6" "$SERVICE"
fi

# The account's own folders: the profile (protection off: the option alone protects) and a
# runtime folder for the display's claim.
chmod 0711 "$E2E_TMP"
mkdir -p "$E2E_TMP/profile" "$E2E_TMP/run"
printf '[Screen Saver.Korvane Dur6]\nPWProtected=0\n' >"$E2E_TMP/profile/control.ini"
chown -R "$ACCOUNT:$ACCOUNT" "$E2E_TMP/profile" "$E2E_TMP/run"
chmod 0700 "$E2E_TMP/run"
E2E_SAVER_PREFIX=(setpriv --reuid="$ACCOUNT" --regid="$ACCOUNT" --init-groups -- env XDG_RUNTIME_DIR="$E2E_TMP/run")

e2e_start_x 640 480
e2e_start_locked_saver --unlock=account
[ "$(ps -o user= -p "$SAVER_PID")" = "$ACCOUNT" ] || e2e_fail "the lock does not run as $ACCOUNT"

type_password() {
    xdotool key x
    sleep 0.4
    xdotool type --delay 30 "$1"
    xdotool key Return
}
type_password Wald-stein
e2e_still_running 1.5 || e2e_fail "a wrong password ended the lock (exit $E2E_RC)"
xdotool key Return  # the notice
e2e_pass "pam_unix refuses a wrong password: the lock goes on"
sleep 2             # the delay after a wrong password
type_password Wald-5tein
e2e_wait_exit 10 || e2e_fail "the account's password did not end the lock"
[ "$E2E_RC" = 0 ] || e2e_fail "exit $E2E_RC after the account's password, expected 0"
"$PROBE" covered && e2e_fail "the cover is still there"
e2e_pass "pam_unix accepts the account's own password: the lock ends with 0"
