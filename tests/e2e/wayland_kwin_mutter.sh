#!/usr/bin/env bash
# KDE's and GNOME's own compositors, which let no other program lock: KWin 6.3 (its virtual back
# end) and mutter 48 (headless), from a Debian 13 root of their own. On each, a protected "/s"
# refuses at once, before anything is covered: exit 1 and one line that names the desktop's own
# locker. An unprotected one covers (KWin: the layer shell; mutter: a full-screen toplevel) and
# runs until SIGTERM ends it with 0. Neither compositor offers screencopy or a virtual keyboard,
# so what shows and what a key does are seen only under sway and labwc
# (tests/e2e/wayland_other_desktops.sh).
source "$(dirname "$0")/../../scripts/e2e_wayland.sh"

WL_KIND=desktops
wl_use_root desktops-trixie desktops-root "${KORVANE_DESKTOPS_ROOT:-}"
[ -x "$WL_PROBE" ] || wl_skip "$WL_PROBE is not built"
id "$WL_USER" >/dev/null 2>&1 || wl_skip "the user $WL_USER does not exist (scripts/setup.sh makes it)"
setpriv --reuid="$WL_USER" --regid="$WL_USER" --init-groups -- test -x "$E2E_PROGRAM" -a -x "$WL_PROBE" ||
    wl_skip "the test user cannot reach the build"
chmod 0711 "$E2E_TMP"
install -d -m 0700 "$E2E_TMP/profile"
wl_own "$WL_RUN" "$E2E_TMP/profile"
# Each compositor runs in a process namespace of its own, with its session bus: SIGKILL to the
# namespace's keeper (unshare ignores SIGTERM) ends all of it.
KEEPER=""
trap '[ -z "$KEEPER" ] || kill -KILL "$KEEPER" 2>/dev/null; e2e_cleanup; rm -rf "$WL_RUN"' EXIT

# start_desktop kwin|mutter: the compositor on one 640 x 480 output; exports WAYLAND_DISPLAY
# once it runs its start-up command.
start_desktop() {
    local ready=$WL_RUN/ready-$1 say="printenv WAYLAND_DISPLAY >$WL_RUN_IN/ready-$1" name="" fd command
    mkfifo "$ready"
    wl_own "$ready"
    case $1 in
        kwin) command=(kwin_wayland --virtual --no-lockscreen --socket wayland-k --width 640 --height 480 "sh -c '$say'") ;;
        # mutter ends when its start-up command does: that one stays.
        mutter) command=(mutter --wayland --headless --virtual-monitor 640x480 --wayland-display wayland-m --no-x11
                         -- sh -c "$say; exec sleep infinity") ;;
    esac
    unshare --fork --pid --kill-child --mount --propagation private -- sh -c '
        root=$1; shift
        for d in proc sys dev dev/pts; do mount --bind "/$d" "$root/$d" || exit 1; done
        mount -t tmpfs -o mode=1777,size=256m tmpfs "$root/dev/shm" || exit 1
        chroot "$root" "$@" &
        wait' sh "$WL_ROOT" \
        setpriv --reuid="$WL_UID" --regid="$WL_GID" --clear-groups -- \
        env -i PATH=/usr/bin:/bin HOME=/ XDG_RUNTIME_DIR="$WL_RUN_IN" dbus-run-session "${command[@]}" \
        >"$E2E_TMP/$1.log" 2>&1 &
    KEEPER=$!
    exec {fd}<>"$ready"
    if ! read -r -t 20 -u "$fd" name || [ -z "$name" ]; then
        cat "$E2E_TMP/$1.log" >&2
        e2e_fail "$1 did not start"
    fi
    exec {fd}<&-
    export WAYLAND_DISPLAY=$name
}

stop_desktop() {
    kill -KILL "$KEEPER"
    wait "$KEEPER" 2>/dev/null || true
    KEEPER=""
}

for desktop in kwin mutter; do
    start_desktop "$desktop"
    wl_as_user "$WL_PROBE" offers ext_session_lock_manager_v1 && e2e_fail "$desktop offers the session lock after all"
    wl_as_user "$WL_PROBE" offers zwlr_input_inhibit_manager_v1 && e2e_fail "$desktop offers the input inhibitor after all"

    e2e_protected_profile
    wl_own "$E2E_TMP/profile"
    : >"$E2E_TMP/saver.err"
    install -d "$E2E_TMP/refused-$desktop"
    wl_own "$E2E_TMP/refused-$desktop"
    wl_start_saver --record="$E2E_TMP/refused-$desktop" /s
    e2e_wait_exit 5 || e2e_fail "$desktop: the protected saver did not give up"
    [ "$E2E_RC" = 1 ] || e2e_fail "$desktop: exit code $E2E_RC for a protected run, expected 1"
    [ "$(wc -l <"$E2E_TMP/saver.err")" = 1 ] || e2e_fail "$desktop: not one line: $(cat "$E2E_TMP/saver.err")"
    grep -q 'its own locker (loginctl lock-session)' "$E2E_TMP/saver.err" ||
        e2e_fail "$desktop: the refusal names no locker of the desktop: $(cat "$E2E_TMP/saver.err")"
    [ -z "$(ls -A "$E2E_TMP/refused-$desktop")" ] || e2e_fail "$desktop: the refused run drew a frame"
    e2e_pass "$desktop: a protected run refuses, nothing drawn: $(cat "$E2E_TMP/saver.err")"

    e2e_profile PWProtected=0
    wl_own "$E2E_TMP/profile"
    : >"$E2E_TMP/saver.err"
    wl_frames "$E2E_TMP/frames-$desktop" 1
    wl_start_saver --record="$E2E_TMP/frames-$desktop" /s
    e2e_wait_frame "$E2E_TMP/frames-$desktop" 1 10
    e2e_still_running 1 || e2e_fail "$desktop: the unprotected saver ended (exit $E2E_RC): $(cat "$E2E_TMP/saver.err")"
    kill -TERM "$SAVER_PID"
    e2e_wait_exit 3 || e2e_fail "$desktop: SIGTERM did not end the saver"
    [ "$E2E_RC" = 0 ] || e2e_fail "$desktop: exit code $E2E_RC after SIGTERM, expected 0"
    [ ! -s "$E2E_TMP/saver.err" ] || e2e_fail "$desktop: the unprotected run said: $(cat "$E2E_TMP/saver.err")"
    e2e_pass "$desktop: an unprotected run covers, draws its first frame and ends with 0 on SIGTERM"
    stop_desktop
done
