#!/usr/bin/env bash
# Builds the Debian package from a scratch copy of the tree (so that no build product lands in
# the tree), checks it with lintian, unpacks it and tries what it installed: the program's version
# and module definition, the link in the screen-saver daemon's folder of hacks, the daemon's
# configuration file, the desktop entry, the icon and the manual.
#
#   scripts/check_package.sh                     builds with what this system has installed
#   scripts/check_package.sh --clean-root SUITE  builds in a fresh Debian root (bookworm, trixie)
#                                                that has only build-essential and the package's
#                                                declared build dependencies, then checks there
#
# Needs the packages of `scripts/setup.sh test` (debhelper, dpkg-dev, lintian, libxml2-utils,
# desktop-file-utils, and for --clean-root debootstrap) and, for --clean-root, root.
# KORVANE_PACKAGE_JOBS=N sets the build's jobs (default: all cores).
set -euo pipefail

# need PACKAGE:COMMAND...: stops at once, naming every package whose command is missing.
need() {
    local absent=() pc
    for pc in "$@"; do command -v "${pc#*:}" >/dev/null || absent+=("${pc%%:*}"); done
    [ ${#absent[@]} -eq 0 ] && return 0
    echo "check_package.sh needs ${absent[*]}, which 'scripts/setup.sh test' installs:" >&2
    echo "run that first, or as root: apt-get install ${absent[*]}" >&2
    exit 1
}
if [ "${1:-}" = --clean-root ]; then
    [ "$(id -u)" -eq 0 ] || { echo "check_package.sh --clean-root needs root (debootstrap, chroot and mount)" >&2; exit 1; }
    need debootstrap:debootstrap
elif [ -z "${KORVANE_PACKAGE_BUILT:-}" ]; then
    need dpkg-dev:dpkg-buildpackage debhelper:dh lintian:lintian libxml2-utils:xmllint \
        desktop-file-utils:desktop-file-validate
else
    need dpkg-dev:dpkg-parsechangelog lintian:lintian libxml2-utils:xmllint desktop-file-utils:desktop-file-validate
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$here/scripts/tree_lib.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvane-package.XXXXXX")
cleanup() {
    unmount_root
    rm -rf "$scratch"
}
trap cleanup EXIT
src=$scratch/korvane-bitmap6
root=$scratch/root
mkdir -p "$src" "$root"
jobs=${KORVANE_PACKAGE_JOBS:-$(nproc)}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

start=$SECONDS
if [ "${1:-}" = --clean-root ]; then
    suite=${2:?usage: scripts/check_package.sh --clean-root SUITE}
    base=$(bash "$here/scripts/debian_root.sh" "$suite" "build-essential-$suite" build-essential)
    clean=$scratch/clean
    echo "Copying the $suite root with build-essential alone ($base)"
    cp -a "$base" "$clean"
    copy_tree "$here" "$clean/build/korvane-bitmap6"
    mount_root "$clean"
    in_clean() { chroot "$clean" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"; }
    in_clean apt-get update -q >"$scratch/deps.log" 2>&1 || { cat "$scratch/deps.log" >&2; fail "apt-get update failed"; }
    # Exactly what debian/control declares, nothing the tree's own set-up would add.
    in_clean bash -c 'cd /build/korvane-bitmap6 && apt-get build-dep -y -q --no-install-recommends ./' \
        >>"$scratch/deps.log" 2>&1 || { tail -n 30 "$scratch/deps.log" >&2; fail "the build dependencies do not install"; }
    echo "Build dependencies installed in $((SECONDS - start)) s; building the package"
    built=$SECONDS
    in_clean bash -c "cd /build/korvane-bitmap6 && DEB_BUILD_OPTIONS=parallel=$jobs dpkg-buildpackage -us -uc -b" \
        >"$scratch/build.log" 2>&1 || { tail -n 60 "$scratch/build.log" >&2; fail "dpkg-buildpackage failed in the clean $suite root"; }
    echo "Built in a clean $suite root in $((SECONDS - built)) s"
    # The checks' own tools come after the build, so that the build saw none of them.
    in_clean apt-get install -y -q --no-install-recommends lintian libxml2-utils desktop-file-utils \
        >>"$scratch/deps.log" 2>&1 || { tail -n 30 "$scratch/deps.log" >&2; fail "the checks' tools do not install"; }
    in_clean env KORVANE_PACKAGE_BUILT=/build bash /build/korvane-bitmap6/scripts/check_package.sh
    echo "Clean-root package build and check on $suite passed in $((SECONDS - start)) s"
    exit 0
fi

if [ -n "${KORVANE_PACKAGE_BUILT:-}" ]; then
    # Built already (the clean-root run above): check what is there.
    scratch_built=$KORVANE_PACKAGE_BUILT
    src=$scratch_built/korvane-bitmap6
else
    scratch_built=$scratch
    copy_tree "$here" "$src"
    echo "Building the package in $scratch"
    (cd "$src" && DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
        dpkg-buildpackage -us -uc -b) >"$scratch/build.log" 2>&1 || {
        tail -n 60 "$scratch/build.log" >&2
        fail "dpkg-buildpackage failed"
    }
    echo "Built in $((SECONDS - start)) s"
fi

version=$(cd "$src" && dpkg-parsechangelog -S Version)
upstream=${version%-*}
deb=$scratch_built/korvane-bitmap6_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb") was built"

# Errors and warnings fail; informational and pedantic tags are shown for a reader to weigh.
rc=0
report=$(lintian --fail-on error,warning --display-info --pedantic "$scratch_built"/korvane-bitmap6_"${version}"_*.changes 2>&1) ||
    rc=$?
grep -v 'running with root privileges' <<<"$report" || true
[ "$rc" -eq 0 ] || fail "lintian reports errors or warnings (lintian --info explains each tag)"
echo "ok: lintian reports no error and no warning"

listing=$(dpkg -c "$deb")
for f in usr/bin/korvane-bitmap6 usr/share/man/man6/korvane-bitmap6.6.gz \
    usr/share/applications/korvane-bitmap6.desktop usr/share/xscreensaver/config/korvane-bitmap6.xml \
    usr/libexec/xscreensaver/korvane-bitmap6 usr/libexec/korvane-bitmap6/korvane-locker \
    usr/share/icons/hicolor/32x32/apps/korvane-bitmap6.png \
    usr/share/doc/korvane-bitmap6/manual.md usr/share/doc/korvane-bitmap6/headless.md \
    usr/share/locale/en/LC_MESSAGES/korvane-bitmap6.mo usr/share/locale/de/LC_MESSAGES/korvane-bitmap6.mo \
    usr/libexec/korvane-bitmap6/korvane-auth etc/pam.d/korvane-bitmap6; do
    grep -q " \./$f\( -> .*\)\?$" <<<"$listing" || fail "the package holds no /$f"
done
grep -qw fonts-liberation <<<"$(dpkg-deb -f "$deb" Depends)" || fail "the package does not depend on fonts-liberation"
echo "ok: the package holds the program, its man page, desktop entry, icon, manual, message catalogs, daemon configuration and link, the password helper and its PAM service"

dpkg -x "$deb" "$root"
program=$root/usr/bin/korvane-bitmap6
reported=$("$program" --version) || fail "--version failed"
[ "$reported" = "korvane-bitmap6 $upstream" ] || fail "the program reports '$reported', the changelog says $upstream"
info=$("$program" --module-info) || fail "--module-info failed"
label=$(sed -n 's/^label //p' <<<"$info")
[ -n "$label" ] || fail "--module-info gives no label"
grep -qx "name KORVANE-SCRNSAVE" <<<"$info" || fail "--module-info gives no module name"
grep -qx "@1 SCREENSAVERPROC" <<<"$info" || fail "--module-info lists no saver procedure"
echo "ok: the unpacked program reports version $upstream and its module definition"

locker=$root/usr/libexec/korvane-bitmap6/korvane-locker
[ -x "$locker" ] || fail "the locker is not executable"
bash "$here/scripts/check_locker_links.sh" "$locker" || fail "the packaged locker links font, PNG or dialog code"
echo "ok: the packaged locker loads no font or PNG library"

link=$root/usr/libexec/xscreensaver/korvane-bitmap6
[ -L "$link" ] || fail "/usr/libexec/xscreensaver/korvane-bitmap6 is no link"
target=$(readlink "$link")
[ "${target:0:1}" != / ] || fail "the link points outside the package's own tree: $target"
[ "$(realpath -e "$link")" = "$(realpath -e "$program")" ] || fail "the link leads to $target, not to the program"
[ "$("$link" --version)" = "korvane-bitmap6 $upstream" ] || fail "the program does not run through the link"
echo "ok: the daemon's link resolves to the program inside the package"

xml=$root/usr/share/xscreensaver/config/korvane-bitmap6.xml
xmllint --noout "$xml" || fail "the daemon's configuration file does not parse"
[ "$(xmllint --xpath 'string(/screensaver/@name)' "$xml")" = "$(basename "$link")" ] ||
    fail "the configuration file names another program than the link"
[ "$(xmllint --xpath 'string(/screensaver/@_label)' "$xml")" = "$label" ] || fail "the configuration file's label is not '$label'"
desktop-file-validate "$root/usr/share/applications/korvane-bitmap6.desktop" || fail "the desktop entry does not validate"
grep -qx "Icon=korvane-bitmap6" "$root/usr/share/applications/korvane-bitmap6.desktop" || fail "the desktop entry names no icon"
[ "$(head -c 8 "$root/usr/share/icons/hicolor/32x32/apps/korvane-bitmap6.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "the icon is no PNG file"
# Every file the man page names is in the package.
for named in $(zcat "$root/usr/share/man/man6/korvane-bitmap6.6.gz" | sed 's/\\-/-/g' | grep -o '/usr/share/[^ ]*\.md' | sort -u); do
    [ -f "$root$named" ] || fail "the man page names $named, which the package does not hold"
done
echo "ok: the daemon's configuration file parses and names the program; the desktop entry validates"

echo "Package check passed in $((SECONDS - start)) s"
