#!/usr/bin/env bash
# The configure dialog on a real display: its window carries the module's icon, its size follows
# the server's Xft.dpi, and SIGTERM cancels it (with a dialog open above it too): nothing is
# written, exit code 1, every window gone.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

CAPTION='Korvane: Bitmap 6'

# find_window NAME: the id of the window with that exact name, waited for with a limit.
find_window() {
    local id
    id=$(timeout 10 xdotool search --sync --name "^$1\$" | head -n 1) || true
    [ -n "$id" ] || e2e_fail "no window named '$1' appeared"
    echo "$id"
}

start_dialog() {
    e2e_start_saver /c
    DIALOG=$(find_window "$CAPTION")
    # No window manager: the pointer on the dialog and the focus given by hand.
    xdotool mousemove --window "$DIALOG" 10 10
    xdotool windowfocus --sync "$DIALOG" 2>/dev/null || xdotool windowfocus "$DIALOG"
}

expect_cancelled() {  # WHAT
    kill -TERM "$SAVER_PID"
    e2e_wait_exit 2 || e2e_fail "$1: SIGTERM did not end the configure run"
    [ "$E2E_RC" = 1 ] || e2e_fail "$1: exit code $E2E_RC after SIGTERM, expected 1"
    if [ -f "$E2E_TMP/profile/control.ini" ] && grep -Eq 'Speed|PWProtected|Password' "$E2E_TMP/profile/control.ini"; then
        e2e_fail "$1: something was written: $(cat "$E2E_TMP/profile/control.ini")"
    fi
    [ -z "$(xdotool search --name "$CAPTION" 2>/dev/null)" ] || e2e_fail "$1: the dialog's window is still there"
}

e2e_start_x 1024 768

start_dialog
[ "$("$PROBE" icon "$DIALOG" 0 0)" = "32x32 00000000" ] || e2e_fail "no 32 x 32 icon with a transparent corner"
[ "$("$PROBE" icon "$DIALOG" 1 2)" = "32x32 ffffffff" ] || e2e_fail "the icon's white frame is not there"
e2e_pass "the dialog's window carries the module's icon"
read -r _ _ width96 height96 < <("$PROBE" geometry "$DIALOG")

xdotool key --delay 40 End BackSpace BackSpace BackSpace 7 5
expect_cancelled "the configure dialog"
e2e_pass "SIGTERM cancels the configure dialog: exit 1, nothing written"

start_dialog
xdotool key --delay 40 alt+k alt+s
find_window "$(printf '\xc3\x84ndere Kennwort...')" >/dev/null
xdotool type --delay 40 geheim
expect_cancelled "the change-password dialog above it"
[ -z "$(xdotool search --name 'Kennwort' 2>/dev/null)" ] || e2e_fail "the change-password window is still there"
e2e_pass "SIGTERM cancels the change-password dialog and the configure dialog beneath it"

"$PROBE" set-resources "$(printf 'Xft.antialias:\t1\nXft.dpi:\t192\n')"
start_dialog
read -r _ _ width192 height192 < <("$PROBE" geometry "$DIALOG")
# The font doubles; dialog units follow its average width and height (rounding aside).
[ "$width192" -ge $((width96 * 17 / 10)) ] && [ "$width192" -le $((width96 * 23 / 10)) ] ||
    e2e_fail "at 192 dpi the dialog is $width192 wide, at 96 dpi $width96"
[ "$height192" -ge $((height96 * 17 / 10)) ] && [ "$height192" -le $((height96 * 23 / 10)) ] ||
    e2e_fail "at 192 dpi the dialog is $height192 high, at 96 dpi $height96"
expect_cancelled "the dialog at 192 dpi"
e2e_pass "the dialog follows Xft.dpi: ${width96}x$height96 at 96 dpi, ${width192}x$height192 at 192"
