#!/bin/bash
# End to end: the configure dialog on a virtual X server. Start with "/c", type a new interval,
# tick password protection, press OK, and find both values in the profile file.
set -uo pipefail

BIN=${1:?usage: configure.sh PATH-TO-korvane-bitmap6}
SECTION='Screen Saver.Korvane Dur6'
CAPTION='Korvane: Bitmap 6'

work=$(mktemp -d /tmp/korvane-e2e-configure-XXXXXX)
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
    echo "configure.sh: $*" >&2
    [ -f "$work/app.err" ] && sed 's/^/  app: /' "$work/app.err" >&2
    [ -f "$work/profile/control.ini" ] && sed 's/^/  control.ini: /' "$work/profile/control.ini" >&2
    exit 1
}

# Xvfb chooses a free display and writes its number once it accepts clients.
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

# No window manager runs: put the pointer on the dialog and give it the input focus ourselves.
xdotool mousemove --window "$window" 10 10
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"

# The focus starts in the interval field: replace 250 by 75, tick "Kennwortschutz" by its
# mnemonic (the focus moves to the box, and Enter still means the default button, OK), press Enter.
xdotool key --delay 40 End BackSpace BackSpace BackSpace BackSpace 7 5
xdotool key --delay 40 alt+k
xdotool key --delay 40 Return

wait "$app_pid"
rc=$?
app_pid=
[ "$rc" -eq 1 ] || fail "configure mode ended with $rc, not 1"

ini="$work/profile/control.ini"
[ -f "$ini" ] || fail "OK wrote no control.ini"

# The value of a key in the saver's section, blanks around '=' and CR line ends ignored.
value() {
    awk -v section="[$SECTION]" -v key="$1" '
        { sub(/\r$/, "") }
        /^\[/ { inside = (tolower($0) == tolower(section)); next }
        inside {
            eq = index($0, "=")
            if (eq == 0) next
            k = substr($0, 1, eq - 1); v = substr($0, eq + 1)
            gsub(/^[ \t]+|[ \t]+$/, "", k); gsub(/^[ \t]+|[ \t]+$/, "", v)
            if (tolower(k) == tolower(key)) { print v; exit }
        }' "$ini"
}

speed=$(value Speed)
protected=$(value PWProtected)
[ "$speed" = "75" ] || fail "Speed is '$speed', not 75"
[ "$protected" = "1" ] || fail "PWProtected is '$protected', not 1"
echo "configure.sh: Speed=$speed PWProtected=$protected"
