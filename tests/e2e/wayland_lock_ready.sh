#!/usr/bin/env bash
# Readiness on a Wayland compositor: `korvane-bitmap6 --daemonize /s`, as swayidle runs it,
# returns 0 only once the compositor's lock holds and the output is covered, while the lock goes
# on until the right password; it says how long the return took after the start.
source "$(dirname "$0")/../../scripts/e2e_wayland.sh"
wl_each_compositor "$@"

wl_start_sway 640 480
wl_start_desktop ff0000
"$PROBE" solid-png "$E2E_TMP/black.png" 640 480 000000 || e2e_fail "cannot write the test picture"
wl_own "$E2E_TMP/black.png"
printf '[Screen Saver.Korvane Dur6]\nPWProtected=1\n\n[ScreenSaver]\nPassword=GEHEIH\n' >"$E2E_TMP/profile/control.ini"
wl_own "$E2E_TMP/profile"

started=$(($(date +%s%N) / 1000000))
wl_start_saver --desktop="$E2E_TMP/black.png" --seed=1 --daemonize /s
e2e_wait_exit 20 || e2e_fail "--daemonize did not return within 20 s"
returned=$(($(date +%s%N) / 1000000))
[ "$E2E_RC" = 0 ] || e2e_fail "--daemonize returned $E2E_RC, expected 0"
wl_as_user "$WL_PROBE" locked || e2e_fail "--daemonize returned before the compositor's lock held"
[ "$(wl_pixel 320 240)" = 000000 ] || e2e_fail "--daemonize returned before the output was covered: $(wl_pixel 320 240)"
echo "--daemonize: returned $((returned - started)) ms after its start, the session locked and covered"
e2e_pass "--daemonize returns 0 once the compositor's lock holds and the output is covered"

locker=$(ps -eo pid=,sid=,args= | awk -v d="--profile-dir=$E2E_TMP/profile" '$1 == $2 && index($0, d) && /--daemonize/ { print $1 }' | head -1)
[ -n "$locker" ] || e2e_fail "--daemonize: no lock goes on"
E2E_PIDS+=("$locker")
wl_type x
sleep 0.6
wl_type geheim -k Return
for _ in $(seq 100); do kill -0 "$locker" 2>/dev/null || break; sleep 0.05; done
kill -0 "$locker" 2>/dev/null && e2e_fail "--daemonize: the right password did not end the lock"
wl_as_user "$WL_PROBE" locked && e2e_fail "the session is still locked after the lock ended"
e2e_pass "the lock went on after --daemonize returned, until the right password"
