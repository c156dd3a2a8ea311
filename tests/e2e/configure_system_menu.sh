#!/bin/bash
# End to end: the configure dialog's system menu on a virtual X server. A click on the
# system-menu box opens the menu as a window of its own over the dialog, without taking the
# focus; its mnemonic C chooses Close, which cancels the dialog: nothing is written.
set -uo pipefail

BIN=${1:?usage: configure_system_menu.sh PATH-TO-korvane-bitmap6}
CAPTION='Korvane: Bitmap 6'
for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "configure_system_menu.sh: $tool is missing" >&2; exit 77; }
done

work=$(mktemp -d /tmp/korvane-e2e-sysmenu-XXXXXX)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "configure_system_menu.sh: $*" >&2
    [ -f "$work/app.err" ] && sed 's/^/  app: /' "$work/app.err" >&2
    exit 1
}

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
read -r -t 30 display <"$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display"

mkdir "$work/profile"
timeout 60 "$BIN" --backend=x11 --profile-dir="$work/profile" /c >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

window=$(timeout 30 xdotool search --sync --name "^${CAPTION}\$" | head -n 1)
[ -n "$window" ] || fail "no window named '$CAPTION' appeared"
xdotool mousemove --window "$window" 10 10
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"

# Mapped override-redirect windows on the root: the menu is the only one this program makes.
popups() {
    local n=0 id
    for id in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
        if xwininfo -id "$id" | grep -q 'Map State: IsViewable' &&
           xwininfo -id "$id" -all 2>/dev/null | grep -q 'Override Redirect State: yes'; then
            n=$((n + 1))
        fi
    done
    echo "$n"
}

[ "$(popups)" -eq 0 ] || fail "a popup is up before the click"
# The system-menu box sits in the caption's left corner, inside the 4-pixel frame.
xdotool mousemove --window "$window" 12 12 click 1
for _ in $(seq 50); do
    [ "$(popups)" -eq 1 ] && break
    sleep 0.1
done
[ "$(popups)" -eq 1 ] || fail "the click on the system-menu box opened no menu"
focused=$(xdotool getwindowfocus)
[ "$focused" = "$window" ] || fail "the menu took the focus ($focused, not $window)"

xdotool key --delay 40 c
wait "$app_pid"
rc=$?
app_pid=
[ "$rc" -eq 1 ] || fail "configure mode ended with $rc, not 1"
[ ! -f "$work/profile/control.ini" ] || fail "Close wrote control.ini: $(cat "$work/profile/control.ini")"
echo "configure_system_menu.sh: the menu opened over the dialog and its Close cancelled it"
