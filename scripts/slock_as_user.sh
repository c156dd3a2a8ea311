#!/usr/bin/env bash
# slock (Debian's suckless-tools) for measuring beside it on this machine. Debian installs
# /usr/bin/slock with file capabilities (cap_dac_override,cap_sys_resource=ep); where the bounding
# set lacks one of them (here: cap_sys_resource, in the build containers) the kernel refuses its
# exec with EPERM ("Operation not permitted"), as root or not. A copy carries no capabilities: it
# runs, says "cannot disable the out-of-memory killer for this process" and locks as usual.
#
# Sourced, it defines:
#   slock_copy             prints the path of a capability-free copy (made once, in
#                          ${SLOCK_DIR:-/tmp/korvane-slock}); 1 when slock is not installed
#   slock_as_user [ARG...] execs that copy as the unprivileged user ${SLOCK_USER:-korvane-e2e}
#                          on $DISPLAY (through setpriv, which execs it in turn: no login
#                          session). It replaces the shell it runs in, so start it as
#                          `slock_as_user & pid=$!` ($pid is then slock's own) or in a subshell.
#                          The account's password is locked: no typed text ends it; SIGTERM does.
# Run as a command it is slock_as_user:
#   DISPLAY=:5 scripts/slock_as_user.sh & pid=$!
# The user's connection needs no cookie where the server was started without one (Xvfb's
# default; e2e_start_x) or with -ac. Run as root (setpriv changes the user).

slock_copy() {
    local dir=${SLOCK_DIR:-/tmp/korvane-slock}
    [ -x /usr/bin/slock ] || { echo "slock is not installed (apt-get install suckless-tools)" >&2; return 1; }
    mkdir -p "$dir" || return 1
    # Ours alone: another user's folder could hold a file of theirs by the time it runs.
    [ -O "$dir" ] && [ ! -L "$dir" ] || { echo "$dir belongs to another user" >&2; return 1; }
    chmod 755 "$dir" || return 1
    if [ ! -x "$dir/slock" ] || ! cmp -s /usr/bin/slock "$dir/slock"; then
        # cp leaves the file capabilities (an extended attribute) behind.
        cp /usr/bin/slock "$dir/slock.$$" && chmod 755 "$dir/slock.$$" && mv -f "$dir/slock.$$" "$dir/slock" || return 1
    fi
    echo "$dir/slock"
}

slock_as_user() {
    local copy user=${SLOCK_USER:-korvane-e2e}
    copy=$(slock_copy) || return 1
    # The environment stays (DISPLAY with it): slock reads nothing else from it.
    exec setpriv --reuid="$user" --regid="$user" --init-groups -- "$copy" "$@"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -eu
    slock_as_user "$@"
fi
