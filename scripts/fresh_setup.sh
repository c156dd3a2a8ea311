#!/usr/bin/env bash
# Tries the README's set-up as a new user would: a copy of the tree in a fresh minimal Debian root
# (nothing but debootstrap's minbase), then `scripts/setup.sh run` or the CI (`.ci/run`) there.
#
#   scripts/fresh_setup.sh bookworm|trixie run|ci       KORVANE_JOBS=N caps the jobs inside
#
# The minbase root is made once and copied for every try; packages fetched by earlier tries are
# reused from the root cache instead of downloaded again.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$here/scripts/tree_lib.sh"
suite=${1:?usage: scripts/fresh_setup.sh SUITE run|ci}
what=${2:?usage: scripts/fresh_setup.sh SUITE run|ci}
case "$what" in
    run) command=(bash scripts/setup.sh run) ;;
    ci) command=(bash .ci/run) ;;
    *) echo "usage: scripts/fresh_setup.sh SUITE run|ci" >&2; exit 2 ;;
esac
cache=${KORVANE_ROOT_CACHE:-/var/cache/korvane-roots}

base=$(bash "$here/scripts/debian_root.sh" "$suite" "minbase-$suite")
try=$(mktemp -d "$cache/.fresh-$suite.XXXXXX")
cleanup() {
    unmount_root
    if ! awk -v d="$try/" 'index($5 "/", d) == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
        rm -rf "$try"
    fi
}
trap cleanup EXIT
cp -a "$base/." "$try/"
copy_tree "$here" "$try/src"
# A machine's / is a mount point, and the Wayland tests' own mount namespaces (unshare) need it to
# be one: so is the root's here, private, so that nothing mounted inside it reaches the host.
mount --bind "$try" "$try" && root_mounts=("$try") && mount --make-private "$try"
mount_root "$try"
# The compositor of the Wayland tests looks at /sys.
mount --bind /sys "$try/sys" && root_mounts=("$try/sys" "${root_mounts[@]}") && mount --make-private "$try/sys"
mkdir -p "$cache/.debs/$suite"
mount --bind "$cache/.debs/$suite" "$try/var/cache/apt/archives" &&
    root_mounts=("$try/var/cache/apt/archives" "${root_mounts[@]}")

start=$SECONDS
rc=0
chroot "$try" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    KORVANE_JOBS="${KORVANE_JOBS:-$(nproc)}" bash -c 'cd /src && exec "$@"' - "${command[@]}" || rc=$?
echo "fresh $suite: '${command[*]}' ended with $rc after $((SECONDS - start)) s"
exit "$rc"
