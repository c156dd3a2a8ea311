# Shared by the Wayland end-to-end scripts (tests/e2e/wayland_*.sh), on top of e2e_lib.sh: a
# private headless sway, run by an unprivileged user when the tests run as root (sway refuses
# root), with its own runtime folder; the program, grim, wtype and our probe run as that user too.
# Every wait is for an event (a line from a pipe, a process ending) with a time limit.
#
# A script sources this file with the program's path as its first argument.

source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

WL_USER=korvane-e2e  # made by scripts/setup.sh
WL_PROBE=$(dirname "$E2E_PROGRAM")/korvane-waylandprobe
WL_RUN=$E2E_TMP/run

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

# wl_start_sway WIDTH HEIGHT [OUTPUTS]: starts headless sway with one output of that size (or
# OUTPUTS of them side by side) and exports WAYLAND_DISPLAY once it runs. The X probe of the build
# serves for its picture helpers (they need no display).
wl_start_sway() {
    local tool
    for tool in sway grim wtype setpriv; do
        command -v "$tool" >/dev/null || wl_skip "$tool is not installed"
    done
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
        E2E_PROGRAM=$E2E_TMP/bin/$(basename "$E2E_PROGRAM")
        WL_PROBE=$E2E_TMP/bin/$(basename "$WL_PROBE")
    fi
    install -d -m 0700 "$WL_RUN" "$E2E_TMP/profile"
    wl_own "$WL_RUN" "$E2E_TMP/profile"
    mkfifo "$WL_RUN/ready"
    wl_own "$WL_RUN/ready"
    local outputs=${3:-1} n
    for ((n = 1; n <= outputs; n++)); do
        echo "output HEADLESS-$n mode ${1}x${2} position $(( (n - 1) * $1 )) 0"
    done >"$E2E_TMP/sway.conf"
    cat >>"$E2E_TMP/sway.conf" <<CONF
default_border none
default_floating_border none
focus_follows_mouse no
xwayland disable
exec sh -c "printenv WAYLAND_DISPLAY >$WL_RUN/ready"
CONF
    chmod 0644 "$E2E_TMP/sway.conf"
    WL_EXTRA_ENV="WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=$outputs" wl_prefix
    "${WL_PREFIX[@]}" sway -c "$E2E_TMP/sway.conf" >"$E2E_TMP/sway.log" 2>&1 &
    E2E_PIDS+=($!)
    local name=""
    if ! read -r -t 20 name <"$WL_RUN/ready" || [ -z "$name" ]; then
        cat "$E2E_TMP/sway.log" >&2
        e2e_fail "sway did not start"
    fi
    export WAYLAND_DISPLAY=$name
    unset DISPLAY XSCREENSAVER_WINDOW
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
wl_type() { wl_as_user wtype -s 150 "$@"; }

# wl_pixel X Y: the output's pixel as RRGGBB, read by grim.
wl_pixel() {
    wl_as_user grim -t ppm -g "$1,$2 1x1" - | tail -c 3 | od -An -tx1 | tr -d ' \n'
    echo
}

# wl_pixels X Y W H: the pixels of that area, RRGGBB each, one line.
wl_pixels() {
    wl_as_user grim -t ppm -g "$1,$2 ${3}x$4" - | tail -c $(($3 * $4 * 3)) | od -An -v -tx1 -w3 | tr -d ' ' | tr '\n' ' '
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
