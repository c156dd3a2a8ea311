#!/usr/bin/env bash
# Tries the saver under the xscreensaver daemon as the docs tell a user to set it up: a fresh
# ~/.xscreensaver holding only the one programs: line, the daemon started on a private Xvfb,
# `xscreensaver-command -activate`, and the daemon's log checked for the saver's start; then a
# picture of xscreensaver-settings' list (which names the saver by the line's label).
#
#   scripts/try_xscreensaver.sh PROGRAM XML OUT.png     e.g. build/test/korvane-bitmap6
#                                                       build/test/packaging/korvane-bitmap6.xml
#
# Needs xscreensaver, xvfb, x11-apps (xwd) and netpbm, none of which the build or the tests need.
# The daemon starts no saver for root: run as root, it runs as the tests' user korvane-e2e. The
# registration file is put into /usr/share/xscreensaver/config for the picture when no installed
# package has put it there, and taken away again.
set -euo pipefail
program=$(realpath "${1:?usage: $0 PROGRAM XML OUT.png}")
xml=$(realpath "${2:?usage: $0 PROGRAM XML OUT.png}")
out=${3:?usage: $0 PROGRAM XML OUT.png}
for tool in xscreensaver xscreensaver-command xscreensaver-settings Xvfb xwd xwdtopnm pnmtopng; do
    command -v "$tool" >/dev/null || { echo "try_xscreensaver.sh: $tool is not installed" >&2; exit 1; }
done
config=/usr/share/xscreensaver/config/korvane-bitmap6.xml
scratch=$(mktemp -d)
chmod 0755 "$scratch"
pids=()
placed=
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; wait "${pids[i]}" 2>/dev/null || true; done
    [ -z "$placed" ] || rm -f "$config"
    rm -rf "$scratch"
}
trap cleanup EXIT
as_user=()
if [ "$(id -u)" -eq 0 ]; then as_user=(runuser -u korvane-e2e --); fi

mkdir -p "$scratch/home" "$scratch/bin"
ln -s "$program" "$scratch/bin/korvane-bitmap6"
label=$(ASAN_OPTIONS=detect_leaks=0 "$program" --module-info | sed -n 's/^label //p')
printf 'mode:\t\tone\nselected:\t0\nprograms:\t\\\n\t\t"%s"  korvane-bitmap6 --root \\n\n' "$label" >"$scratch/home/.xscreensaver"
[ "$(id -u)" -ne 0 ] || chown -R korvane-e2e "$scratch/home"
if [ ! -e "$config" ] && [ -w "$(dirname "$config")" ]; then cp "$xml" "$config" && placed=1; fi

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1100x660x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&3 || { cat "$scratch/xvfb.log" >&2; exit 1; }
env=(env -i HOME="$scratch/home" DISPLAY=":$display" PATH="$scratch/bin:/usr/bin:/bin" ASAN_OPTIONS=detect_leaks=0
    KORVANE_PROFILE_DIR="$scratch/home/profile")
"${as_user[@]}" "${env[@]}" xscreensaver -no-splash -verbose >"$scratch/daemon.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do "${as_user[@]}" "${env[@]}" xscreensaver-command -version >/dev/null 2>&1 && break; sleep 0.2; done
echo "xscreensaver $(dpkg-query -W -f='${Version}' xscreensaver 2>/dev/null || echo '(version unknown)')"
"${as_user[@]}" "${env[@]}" xscreensaver-command -activate >/dev/null
for _ in $(seq 100); do grep -q 'forked "korvane-bitmap6 --root"' "$scratch/daemon.log" && break; sleep 0.1; done
grep 'forked "korvane-bitmap6 --root"' "$scratch/daemon.log" || { tail -n 20 "$scratch/daemon.log" >&2; echo "FAIL: the daemon did not start the saver" >&2; exit 1; }
sleep 2
pgrep -u "$(stat -c %U "$scratch/home")" -x korvane-bitmap6 >/dev/null || { echo "FAIL: the saver did not keep running" >&2; exit 1; }
echo "ok: xscreensaver started 'korvane-bitmap6 --root' from the one programs: line"
"${as_user[@]}" "${env[@]}" xscreensaver-command -deactivate >/dev/null

"${as_user[@]}" "${env[@]}" xscreensaver-settings >"$scratch/settings.log" 2>&1 &
pids+=($!)
sleep 8
DISPLAY=:$display xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out"
echo "wrote the settings program's window to $out (the list should show \"$label\", selected)"
