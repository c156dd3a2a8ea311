#!/usr/bin/env bash
# Builds the Debian package from a scratch copy of the tree (so that no build product lands in
# the tree), checks it with lintian, unpacks it and tries what it installed: the program's version
# and module definition, the link in the screen-saver daemon's folder of hacks, the daemon's
# configuration file and the desktop entry.
#
#   scripts/check_package.sh            KORVANE_PACKAGE_JOBS=N sets the build's jobs (default: all cores)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvane-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
src=$scratch/korvane-bitmap6
root=$scratch/root
mkdir -p "$src" "$root"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The tree as git sees it, uncommitted changes included; without git, everything but the builds.
if git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$here" ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$here/$f" ] && printf '%s\0' "$f"; done |
        tar -C "$here" --null -T - -cf - | tar -C "$src" -xf -
else
    tar -C "$here" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$src" -xf -
fi

start=$SECONDS
echo "Building the package in $scratch"
(cd "$src" && DEB_BUILD_OPTIONS="parallel=${KORVANE_PACKAGE_JOBS:-$(nproc)} ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage -us -uc -b) >"$scratch/build.log" 2>&1 || {
    tail -n 60 "$scratch/build.log" >&2
    fail "dpkg-buildpackage failed"
}
echo "Built in $((SECONDS - start)) s"

version=$(cd "$src" && dpkg-parsechangelog -S Version)
upstream=${version%-*}
deb=$scratch/korvane-bitmap6_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb") was built"

# Errors and warnings fail; informational and pedantic tags are shown for a reader to weigh.
rc=0
report=$(lintian --fail-on error,warning --display-info --pedantic "$scratch"/korvane-bitmap6_"${version}"_*.changes 2>&1) ||
    rc=$?
grep -v 'running with root privileges' <<<"$report" || true
[ "$rc" -eq 0 ] || fail "lintian reports errors or warnings (lintian --info explains each tag)"
echo "ok: lintian reports no error and no warning"

listing=$(dpkg -c "$deb")
for f in usr/bin/korvane-bitmap6 usr/share/man/man6/korvane-bitmap6.6.gz \
    usr/share/applications/korvane-bitmap6.desktop usr/share/xscreensaver/config/korvane-bitmap6.xml \
    usr/libexec/xscreensaver/korvane-bitmap6; do
    grep -q " \./$f\( -> .*\)\?$" <<<"$listing" || fail "the package holds no /$f"
done
grep -qw fonts-liberation <<<"$(dpkg-deb -f "$deb" Depends)" || fail "the package does not depend on fonts-liberation"
echo "ok: the package holds the program, its man page, desktop entry, daemon configuration and link"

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
echo "ok: the daemon's configuration file parses and names the program; the desktop entry validates"

echo "Package check passed in $((SECONDS - start)) s"
