#!/usr/bin/env bash
# Makes, once, a minimal Debian root with the given packages and prints its path; later calls
# reuse it while it is intact and holds at least that list. A root that lacks some of the list
# gets them installed in place, so that tests running from it meanwhile are not disturbed, and
# callers with a shorter list (an older tree) take the longer root as it is.
#
#   scripts/debian_root.sh SUITE NAME PKG...     e.g. scripts/debian_root.sh trixie sway-trixie sway grim
#
# The root lives in ${KORVANE_ROOT_CACHE:-/var/cache/korvane-roots}/NAME. The mirror is the one the
# machine's own apt sources name (KORVANE_DEBIAN_MIRROR overrides it). Only the path goes to
# stdout; progress goes to stderr. Needs root (debootstrap, chroot).
set -euo pipefail

exec 3>&1 1>&2

usage() {
    echo "usage: scripts/debian_root.sh SUITE NAME [PKG...]" >&2
    exit 2
}
[ $# -ge 2 ] || usage
suite=$1
name=$2
shift 2
case "$suite$name" in *[!A-Za-z0-9._-]* | .* | *..*) echo "debian_root.sh: bad suite or name" >&2; exit 2 ;; esac
[ "$(id -u)" -eq 0 ] || { echo "debian_root.sh: needs root (debootstrap and chroot)" >&2; exit 1; }

cache=${KORVANE_ROOT_CACHE:-/var/cache/korvane-roots}
root=$cache/$name
mkdir -p "$cache"
# World-traversable: unprivileged test users connect to sockets inside the roots.
chmod 0755 "$cache"

mirror() {
    if [ -n "${KORVANE_DEBIAN_MIRROR:-}" ]; then
        echo "$KORVANE_DEBIAN_MIRROR"
        return
    fi
    # The first URI of the machine's sources that serves the main archive (not security).
    local uri
    uri=$( {
        cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n 's/^URIs:[[:space:]]*//p' | tr ' ' '\n'
        cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\).*/\2/p'
    } | grep -E '/debian/?$' | grep -v -- '-security' | head -n 1)
    echo "${uri:-http://deb.debian.org/debian}"
}

packages=$(printf '%s\n' "$@" | sort -u | tr '\n' ' ')
url=$(mirror)
stamp=.korvane-root
stamped() {  # stamped PACKAGES: the stamp of a root of this suite and mirror with that list
    printf 'suite %s\nmirror %s\npackages %s\n' "$suite" "$url" "$1"
}

# The packages of the list that DIR's stamp does not name (none: all there).
missing() {  # missing DIR
    local have
    have=$(sed -n 's/^packages //p' "$1/$stamp" | tr ' ' '\n')
    comm -23 <(tr ' ' '\n' <<<"$packages" | grep -v '^$' | sort -u) <(grep -v '^$' <<<"$have" | sort -u) | tr '\n' ' '
}

# A root of this suite and mirror that answers (its list aside).
usable() {  # usable DIR
    [ -f "$1/$stamp" ] || return 1
    [ "$(head -n 2 "$1/$stamp")" = "$(stamped "" | head -n 2)" ] || return 1
    chroot "$1" true 2>/dev/null
}

intact() {  # intact DIR
    usable "$1" && [ -z "$(missing "$1")" ] || return 1
    [ -z "$packages" ] && return 0
    local status
    # shellcheck disable=SC2016,SC2086 # a dpkg-query format; the list is names, split on purpose
    status=$(chroot "$1" dpkg-query -W -f='${Status}\n' $packages 2>/dev/null) || return 1
    ! grep -qv ' installed$' <<<"$status"
}

# install_into DIR PKG...: the packages, from the suite's mirror, into DIR.
install_into() {
    local dir=$1
    shift
    mountpoint -q "$dir/proc" || mount -t proc proc "$dir/proc"
    # Packages fetched for earlier roots of this suite are hard links, not downloads.
    find "$debs" -maxdepth 1 -name '*.deb' -exec cp -l -n -t "$dir/var/cache/apt/archives/" {} + 2>/dev/null || true
    echo "debian_root.sh: installing $*" >&2
    chroot "$dir" env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2
    # No pseudo-terminal for dpkg's log: the root has no /dev/pts ("Can not write log").
    chroot "$dir" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o Dpkg::Use-Pty=0 --no-install-recommends "$@" >&2
    find "$dir/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -l -n -t "$debs/" {} + 2>/dev/null || true
    chroot "$dir" apt-get clean
    umount "$dir/proc"
}

# Anything mounted inside DIR (a test's /proc, /dev, ...): such a root is never deleted.
mounted_under() {
    local d
    d=$(realpath -m "$1")
    awk -v d="$d/" '{ m = $5 "/"; if (index(m, d) == 1) { found = 1 } } END { exit !found }' /proc/self/mountinfo
}

# One maker at a time per name; a second caller waits and then finds the root made.
exec 9>"$cache/.$name.lock"
flock 9

debs=$cache/.debs/$suite
mkdir -p "$debs"

if intact "$root"; then
    echo "debian_root.sh: reusing $root" >&2
    echo "$root" >&3
    exit 0
fi

# Intact but short of packages: they are added where the root stands. A test's own mount of
# /proc lives in its own namespace, not here, so a root in use takes them as well.
if usable "$root" && [ -n "$(missing "$root")" ]; then
    # shellcheck disable=SC2046 # names, split on purpose
    if install_into "$root" $(missing "$root"); then
        union=$( { sed -n 's/^packages //p' "$root/$stamp" | tr ' ' '\n'; tr ' ' '\n' <<<"$packages"; } |
                 grep -v '^$' | sort -u | tr '\n' ' ')
        stamped "$union" >"$root/$stamp.new" && mv "$root/$stamp.new" "$root/$stamp"
        if intact "$root"; then
            echo "debian_root.sh: added to $root" >&2
            echo "$root" >&3
            exit 0
        fi
    fi
    echo "debian_root.sh: could not add to $root; making it anew" >&2
fi

if [ -e "$root" ] && mounted_under "$root"; then
    echo "debian_root.sh: $root is stale but something is mounted inside it; unmount and run again" >&2
    exit 1
fi

start=$SECONDS
new=$(mktemp -d "$cache/.$name.new.XXXXXX")
cleanup() {
    [ -n "$new" ] && [ -d "$new" ] || return 0
    if mountpoint -q "$new/proc"; then umount -l "$new/proc"; fi
    mounted_under "$new" || rm -rf "$new"
}
trap cleanup EXIT
chmod 0755 "$new"

echo "debian_root.sh: debootstrap $suite from $url into $new" >&2
debootstrap --variant=minbase --cache-dir="$debs" "$suite" "$new" "$url" >&2

# No service starts inside the root.
printf '#!/bin/sh\nexit 101\n' >"$new/usr/sbin/policy-rc.d"
chmod 0755 "$new/usr/sbin/policy-rc.d"
# shellcheck disable=SC2086 # names, split on purpose
[ -z "$packages" ] || install_into "$new" $packages
stamped "$packages" >"$new/$stamp"
intact "$new" || { echo "debian_root.sh: the new root is not intact" >&2; exit 1; }

if [ -e "$root" ]; then
    old=$(mktemp -d "$cache/.$name.old.XXXXXX")
    mv "$root" "$old/root"
    rm -rf "$old"
fi
mv "$new" "$root"
new=
echo "debian_root.sh: made $root in $((SECONDS - start)) s" >&2
echo "$root" >&3
