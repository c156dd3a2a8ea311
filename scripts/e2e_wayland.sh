# Shared by the Wayland end-to-end scripts (tests/e2e/wayland_*.sh), on top of e2e_lib.sh: a
# private headless compositor (sway or labwc), run by an unprivileged user when the tests run as
# root (sway refuses root), with its own runtime folder; the program, grim, wtype and our probe run
# as that user too. Every wait is for an event (a line from a pipe, a process ending) with a time
# limit.
#
# A script sources this file with the program's path as its first argument.

#
# Three compositors: Debian 12's sway 1.7 on this machine (input inhibitor and layer shell),
# Debian 13's sway 1.10 (session lock, no inhibitor) and Debian 13's labwc 0.8 (session lock, no
# inhibitor; a wlroots compositor of its own). Debian 13's run from a Debian 13 root made by
# scripts/debian_root.sh (KORVANE_SWAY_ROOT may name a ready one) and meet the program under test
# at a socket inside that root. A test script that calls wl_each_compositor runs once under each
# compositor that WL_COMPOSITORS lists (default "host trixie labwc", on Debian 13 "host labwc",
# where this machine's own sway and labwc are Debian 13's), less those WL_LEAVE_OUT names (the
# build registers labwc's runs as tests of their own); WL_COMPOSITOR is the one of this run.

# wl_each_compositor ARGS...: runs the calling script again under each compositor and ends with
# the outcome of all: 1 when any run failed, 77 when none failed but one was skipped, else 0.
# With WL_COMPOSITOR given (as in such a run) it does nothing.
wl_each_compositor() {
    [ -z "$WL_COMPOSITOR_GIVEN" ] || return 0
    local which rc failed=0 skipped=0 compositors="host trixie labwc"
    # On Debian 13 this machine's sway is Debian 13's: once is enough.
    grep -qx 'VERSION_CODENAME=trixie' /etc/os-release 2>/dev/null && compositors="host labwc"
    for which in ${WL_COMPOSITORS:-$compositors}; do
        [[ " ${WL_LEAVE_OUT:-} " != *" $which "* ]] || continue
        echo "=== under $(wl_compositor_name "$which")"
        rc=0
        WL_COMPOSITOR=$which bash "$0" "$@" || rc=$?
        case $rc in
            0) ;;
            77) skipped=1 ;;
            *) failed=1; echo "=== FAILED under $(wl_compositor_name "$which") (exit $rc)" ;;
        esac
    done
    trap - EXIT
    rm -rf "$E2E_TMP"
    if [ "$failed" = 1 ]; then exit 1; fi
    if [ "$skipped" = 1 ]; then exit 77; fi
    exit 0
}
wl_compositor_name() {
    case $1 in
        host) echo "this machine's sway" ;;
        trixie) echo "Debian 13's sway" ;;
        labwc) echo "Debian 13's labwc" ;;
        *) echo "an unknown compositor '$1'" ;;
    esac
}

source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

WL_USER=korvane-e2e  # made by scripts/setup.sh
WL_PROBE=$(dirname "$E2E_PROGRAM")/korvane-waylandprobe
WL_SEAM=$(dirname "$E2E_PROGRAM")/korvane-waylandseam
WL_COMPOSITOR_GIVEN=${WL_COMPOSITOR:-}
WL_COMPOSITOR=${WL_COMPOSITOR:-host}
# sway or labwc: what starts, and which tools talk to it.
case $WL_COMPOSITOR in labwc) WL_KIND=labwc ;; *) WL_KIND=sway ;; esac
WL_RUN=$E2E_TMP/run
WL_ROOT=""      # the Debian 13 root, when sway runs from it
WL_RUN_IN=""    # WL_RUN as seen inside that root
WL_SWAY_PID=""

wl_skip() {
    echo "SKIP: $*"
    exit 77
}

# Processes started in the background are started through WL_PREFIX directly, so that the id
# that the clean-up ends is the process's own.
#
# wl_as_user COMMAND...: runs COMMAND as the test user (as ourselves when not root) with the
# compositor's environment and nothing else of ours.
# wl_prefix sets WL_PREFIX to the words that do so, for a command whose process id must be the
# program's own (every word of the prefix executes the next).
wl_prefix() {
    WL_PREFIX=(env -i PATH=/usr/local/bin:/usr/bin:/bin XDG_RUNTIME_DIR="$WL_RUN" ASAN_OPTIONS=detect_leaks=0
               ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY=$WAYLAND_DISPLAY} ${WL_EXTRA_ENV:-})
    if [ "$(id -u)" -eq 0 ]; then
        WL_PREFIX=(setpriv --reuid="$WL_USER" --regid="$WL_USER" --init-groups -- "${WL_PREFIX[@]}")
    fi
}
wl_as_user() {
    wl_prefix
    "${WL_PREFIX[@]}" "$@"
}

# wl_own PATH...: gives files and folders made by the script to the test user.
wl_own() { if [ "$(id -u)" -eq 0 ]; then chown -R "$WL_USER:$WL_USER" "$@"; fi; }

# wl_tool COMMAND...: a tool of the compositor's system (grim, wtype, swaymsg) as the test user:
# this machine's, or the Debian 13 root's inside the compositor's mounts.
wl_tool() {
    if [ -z "$WL_ROOT" ]; then
        wl_as_user env ${WL_SWAYSOCK:+SWAYSOCK=$WL_SWAYSOCK} "$@"
        return
    fi
    # Entering a mount namespace resets the root to that namespace's own, which is not the Debian
    # 13 root's path when this script itself runs in a chroot: take sway's root instead.
    nsenter --target "$WL_SWAY_PID" --mount --root --wd -- \
        setpriv --reuid="$WL_UID" --regid="$WL_GID" --clear-groups -- \
        env -i PATH=/usr/bin:/bin HOME=/ XDG_RUNTIME_DIR="$WL_RUN_IN" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
        ${WL_SWAYSOCK:+SWAYSOCK=$WL_SWAYSOCK} "$@"
}

# wl_swaymsg ARGS...: a command to the running sway. Under another compositor the run is skipped
# there, saying so: it has no swaymsg (labwc's outputs are set with wlr-randr through wl_tool).
wl_swaymsg() {
    [ "$WL_KIND" = sway ] || wl_skip "'swaymsg $*' is sway's own, and $(wl_compositor_name "$WL_COMPOSITOR") has no swaymsg"
    wl_tool swaymsg "$@"
}

# wl_end_compositor: asks the compositor to end, as a session's end does.
wl_end_compositor() {
    if [ "$WL_KIND" = sway ]; then wl_swaymsg exit >/dev/null 2>&1 || true
    else kill -TERM "$WL_SWAY_PID" 2>/dev/null || true
    fi
}

# wl_use_root [NAME LIST GIVEN]: finds the Debian 13 root (made once, then reused; NAME, default
# sway-trixie, with the packages of `scripts/setup.sh packages LIST`, default wayland-root, or
# the ready one that GIVEN names, default KORVANE_SWAY_ROOT) and the test user in it with the same
# ids as here; skips when there is none.
wl_use_root() {
    local name=sway-trixie list=wayland-root given=${KORVANE_SWAY_ROOT:-}
    [ $# -eq 0 ] || name=$1 list=$2 given=${3:-}
    [ "$(id -u)" -eq 0 ] || wl_skip "Debian 13's sway runs from a root folder: the tests must run as root"
    local tool
    for tool in unshare nsenter chroot; do
        command -v "$tool" >/dev/null || wl_skip "$tool is not installed"
    done
    if [ -n "$given" ]; then
        WL_ROOT=$given
    elif [ -f "$E2E_ROOT/scripts/debian_root.sh" ]; then
        # The list is scripts/setup.sh's, which makes the root ahead of the tests.
        local packages
        packages=$(bash "$E2E_ROOT/scripts/setup.sh" packages "$list") ||
            wl_skip "scripts/setup.sh names no packages for the Debian 13 root"
        # shellcheck disable=SC2086 # names, split on purpose
        WL_ROOT=$(bash "$E2E_ROOT/scripts/debian_root.sh" trixie "$name" $packages |
                  tail -1) || wl_skip "scripts/debian_root.sh could not make the Debian 13 root"
    else
        wl_skip "no scripts/debian_root.sh to make the Debian 13 root with"
    fi
    for tool in $(wl_tools) setpriv; do
        [ -x "$WL_ROOT/usr/bin/$tool" ] || wl_skip "the Debian 13 root $WL_ROOT has no $tool"
    done
    WL_UID=$(id -u "$WL_USER") WL_GID=$(id -g "$WL_USER")
    # Several tests may start at once on one root: one adds the user, the others find it.
    (
        flock 9
        if ! chroot "$WL_ROOT" getent passwd "$WL_UID" >/dev/null; then
            chroot "$WL_ROOT" getent group "$WL_GID" >/dev/null || chroot "$WL_ROOT" groupadd -g "$WL_GID" "$WL_USER"
            chroot "$WL_ROOT" useradd -M -d / -s /usr/sbin/nologin -u "$WL_UID" -g "$WL_GID" "$WL_USER" 2>/dev/null
        fi
    ) 9>"$WL_ROOT/.korvane-users.lock" || wl_skip "cannot add the test user to $WL_ROOT"
    setpriv --reuid="$WL_USER" --regid="$WL_USER" --init-groups -- test -x "$WL_ROOT/run" ||
        wl_skip "the test user cannot reach $WL_ROOT (a folder on its way is closed to it)"
    WL_RUN=$(mktemp -d "$WL_ROOT/run/korvane-e2e.XXXXXX")
    WL_RUN_IN=/run/${WL_RUN##*/}
    trap 'e2e_cleanup; rm -rf "$WL_RUN"' EXIT
}

# wl_tools: the compositor's programs that a run needs.
wl_tools() {
    case $WL_KIND in
        sway) echo sway swaymsg grim wtype ;;
        labwc) echo labwc wlr-randr grim wtype ;;
        *) echo kwin_wayland mutter dbus-run-session ;;
    esac
}

# wl_start_sway WIDTH HEIGHT [OUTPUTS]: starts the headless compositor of WL_COMPOSITOR (sway, or
# labwc) with one output of that size (or OUTPUTS of them side by side) and exports
# WAYLAND_DISPLAY once it runs. The X probe of the build serves for its picture helpers (they
# need no display).
wl_start_sway() {
    local tool
    for tool in setpriv; do
        command -v "$tool" >/dev/null || wl_skip "$tool is not installed"
    done
    local here=host
    case $WL_COMPOSITOR in
        host) ;;
        trixie) here=root ;;
        # Debian 13's labwc: this machine's own on Debian 13, else the root's.
        labwc) grep -qx 'VERSION_CODENAME=trixie' /etc/os-release 2>/dev/null || here=root ;;
        *) e2e_fail "WL_COMPOSITOR=$WL_COMPOSITOR names no compositor (host, trixie or labwc)" ;;
    esac
    if [ "$here" = root ]; then
        wl_use_root
    else
        for tool in $(wl_tools); do
            command -v "$tool" >/dev/null || wl_skip "$tool is not installed"
        done
    fi
    [ -x "$WL_PROBE" ] || wl_skip "$WL_PROBE is not built"
    if [ "$(id -u)" -eq 0 ] && ! id "$WL_USER" >/dev/null 2>&1; then
        wl_skip "the user $WL_USER does not exist (scripts/setup.sh makes it)"
    fi
    # The user may pass through our folder but not list it; what it writes lives in its own.
    chmod 0711 "$E2E_TMP"
    # A build inside a folder the user cannot reach (root's home, say) is copied into ours.
    if [ "$(id -u)" -eq 0 ] && ! setpriv --reuid="$WL_USER" --regid="$WL_USER" --init-groups -- \
        test -x "$E2E_PROGRAM" -a -x "$WL_PROBE"; then
        install -d -m 0711 "$E2E_TMP/bin"
        install -m 0755 "$E2E_PROGRAM" "$WL_PROBE" "$E2E_TMP/bin/"
        [ ! -x "$WL_SEAM" ] || install -m 0755 "$WL_SEAM" "$E2E_TMP/bin/"
        E2E_PROGRAM=$E2E_TMP/bin/$(basename "$E2E_PROGRAM")
        WL_PROBE=$E2E_TMP/bin/$(basename "$WL_PROBE")
        WL_SEAM=$E2E_TMP/bin/$(basename "$WL_SEAM")
    fi
    install -d -m 0700 "$WL_RUN" "$E2E_TMP/profile"
    wl_own "$WL_RUN" "$E2E_TMP/profile"
    mkfifo "$WL_RUN/ready"
    wl_own "$WL_RUN/ready"
    local run_in=${WL_RUN_IN:-$WL_RUN} conf=$WL_RUN/sway.conf
    local outputs=${3:-1} n swaybg=0 compositor
    # The grey that sway 1.7 shows without a background, on every compositor (sway 1.10's own is
    # black, which a test could not tell from a cover; labwc draws none, and grim reads swaybg's
    # grey there shaded toward the edges, 101010 at the corners: dark, never black).
    if [ -x "${WL_ROOT:-}/usr/bin/swaybg" ] || { [ -z "$WL_ROOT" ] && command -v swaybg >/dev/null; }; then
        swaybg=1
    fi
    if [ "$WL_KIND" = sway ]; then
        for ((n = 1; n <= outputs; n++)); do
            echo "output HEADLESS-$n mode ${1}x${2} position $(( (n - 1) * $1 )) 0"
        done >"$conf"
        cat >>"$conf" <<CONF
default_border none
default_floating_border none
focus_follows_mouse no
xwayland disable
exec sh -c "printenv SWAYSOCK >$run_in/swaysock; printenv WAYLAND_DISPLAY >$run_in/ready"
CONF
        [ "$swaybg" = 0 ] || echo "output * bg #3f3f3f solid_color" >>"$conf"
        chmod 0644 "$conf"
        compositor=(sway -c "$run_in/sway.conf")
    else
        # labwc with its defaults but for the keys: one binding of a key no test types replaces
        # its own (Alt+Space, Alt+Tab, Alt+F4 ... are the program's here, as under sway). Its
        # outputs are given their sizes through the output-management protocol before the script
        # says it is ready.
        install -d -m 0755 "$WL_RUN/labwc"
        cat >"$WL_RUN/labwc/rc.xml" <<'RC'
<?xml version="1.0"?>
<labwc_config>
  <keyboard>
    <keybind key="W-F12"><action name="Reconfigure"/></keybind>
  </keyboard>
</labwc_config>
RC
        chmod 0644 "$WL_RUN/labwc/rc.xml"
        conf=$WL_RUN/labwc-start.sh
        {
            printf 'wlr-randr'
            for ((n = 1; n <= outputs; n++)); do
                printf ' --output HEADLESS-%s --custom-mode %sx%s --pos %s,0' "$n" "$1" "$2" $(( (n - 1) * $1 ))
            done
            printf ' || exit 1\n'
            [ "$swaybg" = 0 ] || echo "swaybg -c '#3f3f3f' &"
            echo "printenv WAYLAND_DISPLAY >$run_in/ready"
        } >"$conf"
        chmod 0644 "$conf"
        compositor=(labwc -C "$run_in/labwc" -s "sh $run_in/labwc-start.sh")
    fi
    local env=(WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=$outputs)
    if [ -n "$WL_ROOT" ]; then
        # Its own mounts, gone with it: tests that run at once share the root, not its mounts.
        unshare --mount --propagation private -- sh -c '
            root=$1; shift
            for d in proc sys dev dev/pts; do mount --bind "/$d" "$root/$d" || exit 1; done
            mount -t tmpfs -o mode=1777,size=256m tmpfs "$root/dev/shm" || exit 1
            exec chroot "$root" "$@"' sh "$WL_ROOT" \
            setpriv --reuid="$WL_UID" --regid="$WL_GID" --clear-groups -- \
            env -i PATH=/usr/bin:/bin HOME=/ XDG_RUNTIME_DIR="$WL_RUN_IN" "${env[@]}" \
            "${compositor[@]}" >"$E2E_TMP/sway.log" 2>&1 &
    else
        WL_EXTRA_ENV="${env[*]}" wl_prefix
        "${WL_PREFIX[@]}" "${compositor[@]}" >"$E2E_TMP/sway.log" 2>&1 &
    fi
    WL_SWAY_PID=$!
    E2E_PIDS+=($!)
    local name="" ready
    # Opened for writing too, so that the open itself cannot wait for a sway that never starts.
    exec {ready}<>"$WL_RUN/ready"
    if ! read -r -t 20 -u "$ready" name || [ -z "$name" ]; then
        cat "$E2E_TMP/sway.log" >&2
        e2e_fail "$(wl_compositor_name "$WL_COMPOSITOR") did not start"
    fi
    exec {ready}<&-
    WL_SWAYSOCK=""
    [ "$WL_KIND" != sway ] || WL_SWAYSOCK=$(cat "$WL_RUN/swaysock")
    export WAYLAND_DISPLAY=$name
    unset DISPLAY XSCREENSAVER_WINDOW
    # labwc draws its pointer with no pointer device as well, where a test looks for the desktop
    # (100, 100): it is parked once, left of the middle, where no test looks.
    if [ "$WL_KIND" = labwc ]; then
        echo "move 24 $(($2 * 7 / 12))" | wl_as_user "$WL_PROBE" pointer >/dev/null ||
            e2e_fail "could not park labwc's pointer"
    fi
}

# wl_start_desktop RRGGBB: a window of one colour that fills the output (the desktop); its key
# presses are listed in $E2E_TMP/desktop.keys.
wl_start_desktop() {
    local fifo=$E2E_TMP/desktop.fifo line
    mkfifo "$fifo"
    exec {WL_DESKTOP_FD}<>"$fifo"
    rm -f "$fifo"
    wl_prefix
    "${WL_PREFIX[@]}" "$WL_PROBE" desktop "$1" >&"$WL_DESKTOP_FD" 2>>"$E2E_TMP/probe.err" &
    E2E_PIDS+=($!)
    read -r -t 10 -u "$WL_DESKTOP_FD" line && [ "$line" = ready ] || e2e_fail "the desktop window did not show"
}

# wl_desktop_keys: how many key presses the desktop window has had so far (what came from the
# probe is kept in $E2E_TMP/desktop.log, so that the count survives a subshell).
wl_desktop_keys() {
    local line
    touch "$E2E_TMP/desktop.log"
    while read -r -t 0.2 -u "$WL_DESKTOP_FD" line; do echo "$line" >>"$E2E_TMP/desktop.log"; done
    grep -c '^key' "$E2E_TMP/desktop.log" || true
}

# wl_start_pointer: a virtual pointer for the whole run; wl_pointer sends it one command.
wl_start_pointer() {
    wl_prefix
    coproc WL_POINTER { exec "${WL_PREFIX[@]}" "$WL_PROBE" pointer 2>>"$E2E_TMP/probe.err"; }
    E2E_PIDS+=("$WL_POINTER_PID")
    local line
    read -r -t 10 -u "${WL_POINTER[0]}" line && [ "$line" = ready ] || e2e_fail "the virtual pointer did not start"
}
wl_pointer() {
    local line
    echo "$*" >&"${WL_POINTER[1]}"
    read -r -t 5 -u "${WL_POINTER[0]}" line && [ "$line" = ok ] || e2e_fail "the pointer did not take '$*'"
}

# wl_type WTYPE-ARGS...: keys through a virtual keyboard. The keyboard is new to the seat each
# time: a short pause lets the clients bind it before the first key.
wl_type() { wl_tool wtype -s 150 "$@"; }

# wl_pixel X Y: the output's pixel as RRGGBB, read by grim.
wl_pixel() {
    wl_tool grim -t ppm -g "$1,$2 1x1" - | tail -c 3 | od -An -tx1 | tr -d ' \n'
    echo
}

# wl_pixels X Y W H: the pixels of that area, RRGGBB each, one line.
wl_pixels() {
    wl_tool grim -t ppm -g "$1,$2 ${3}x$4" - | tail -c $(($3 * $4 * 3)) | od -An -v -tx1 -w3 | tr -d ' ' | tr '\n' ' '
    echo
}

# wl_start_saver ARGS...: e2e_start_saver on the Wayland back end, as the test user.
wl_start_saver() {
    wl_prefix
    E2E_BACKEND=--backend=wayland
    E2E_SAVER_PREFIX=("${WL_PREFIX[@]}")
    e2e_start_saver "$@"
}

# wl_frames DIR N...: e2e_frame_points for a run as the test user.
wl_frames() {
    e2e_frame_points "$@"
    wl_own "$1"
}

# wl_profile ...: e2e_profile, the file given to the test user.
wl_profile() {
    e2e_profile "$@"
    wl_own "$E2E_TMP/profile"
}

# wl_shows RRGGBB: true when any pixel of the outputs has that colour (one grim of the whole
# layout, every pixel looked at, not a few points).
wl_shows() {
    local shot=$E2E_TMP/shot.ppm magic w h
    wl_tool grim -t ppm - >"$shot" || e2e_fail "grim could not read the outputs"
    { read -r magic; read -r w h; } <"$shot"
    [ "$magic" = P6 ] && [ -n "$w" ] && [ -n "$h" ] || e2e_fail "grim wrote no picture"
    # grep reads to the end (no -q): an early exit would fail the pipe, and so the match.
    tail -c $((w * h * 3)) "$shot" | od -An -v -tx1 -w3 | tr -d ' ' | grep -cx "$1" >/dev/null
}

# wl_desktop_sees RRGGBB: before a run, the desktop window of that colour shows and gets a key,
# so that a test's later "none seen" and "no key" can fail at all; it then holds 1 key press.
wl_desktop_sees() {
    wl_shows "$1" || e2e_fail "the desktop's colour $1 is not seen on the outputs before the run"
    wl_type z
    [ "$(wl_desktop_keys)" = 1 ] || e2e_fail "the desktop window does not get keys before the run"
}

# wl_start_locked_run RRGGBB ARGS...: the Wayland lock tests' start: sway with one 640 x 480
# output, a desktop window of that colour (seen, and given a key), then a protected "/s" on a
# black picture (so that anything of the desktop's colour on the output is the desktop itself).
# Returns once its saver process has joined the locker (which covers first); WL_SAVER names it.
wl_start_locked_run() {
    local desktop=$1
    shift
    wl_start_sway 640 480
    wl_start_desktop "$desktop"
    wl_desktop_sees "$desktop"
    "$PROBE" solid-png "$E2E_TMP/black.png" 640 480 000000 || e2e_fail "cannot write the test picture"
    wl_own "$E2E_TMP/black.png"
    e2e_protected_profile
    wl_own "$E2E_TMP/profile"
    wl_start_saver --desktop="$E2E_TMP/black.png" --seed=1 "$@" /s
    WL_SAVER=$(e2e_saver_process 15) || e2e_fail "no saver process under the locker"
}

# wl_unlock WHAT: a key brings the prompt, the right password ends the run with 0, and the
# compositor's lock is let go. Keys typed before (while a saver process was replaced, say) may have
# opened the prompt already and stand in its field: it is emptied first.
wl_unlock() {
    wl_type x
    e2e_still_running 0.6 || e2e_fail "$1: a key ended the protected saver (exit $E2E_RC)"
    local erase=()
    for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21; do erase+=(-k BackSpace); done
    wl_tool wtype -s 20 "${erase[@]}"
    wl_type geheim -k Return
    e2e_wait_exit 5 || e2e_fail "$1: the right password did not end the saver"
    [ "$E2E_RC" = 0 ] || e2e_fail "$1: exit code $E2E_RC after the right password, expected 0"
    wl_as_user "$WL_PROBE" locked && e2e_fail "$1: the lock is still held after the saver ended"
    e2e_pass "$1: the right password ends the run with 0 and lets the lock go"
}
