#!/usr/bin/env bash
# The configure dialog's system menu on a real display: a click on the system-menu box opens the
# menu as a window of its own just below the box, the dialog keeps the focus, and the menu's
# mnemonic C chooses Close, which cancels the dialog: exit code 1, nothing written.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

CAPTION='Korvane: Bitmap 6'

e2e_start_x 1024 768
e2e_start_saver /c
DIALOG=$(timeout 10 xdotool search --sync --name "^$CAPTION\$" | head -n 1) || true
[ -n "$DIALOG" ] || e2e_fail "no window named '$CAPTION' appeared"
# No window manager: the pointer on the dialog and the focus given by hand.
xdotool mousemove --window "$DIALOG" 10 10
xdotool windowfocus --sync "$DIALOG" 2>/dev/null || xdotool windowfocus "$DIALOG"

! "$PROBE" popup 0 >/dev/null || e2e_fail "a menu is up before the click"
# The box sits at the caption's left end, inside the 4-pixel frame.
xdotool mousemove --window "$DIALOG" 12 12 click 1
menu=$("$PROBE" popup 3000) || e2e_fail "the click on the system-menu box opened no menu"
read -r dx dy _ _ < <("$PROBE" geometry "$DIALOG")
read -r mx my _ _ <<<"$menu"
[ "$mx" = $((dx + 4)) ] && [ "$my" = $((dy + 4 + 18)) ] ||
    e2e_fail "the menu is at $mx,$my, not below the box of the dialog at $dx,$dy"
[ "$(xdotool getwindowfocus)" = "$DIALOG" ] || e2e_fail "the menu took the focus"
e2e_pass "the menu opened below the box, the dialog kept the focus"

xdotool key --delay 40 c
e2e_wait_exit 5 || e2e_fail "Close did not end the configure run"
[ "$E2E_RC" = 1 ] || e2e_fail "exit code $E2E_RC after Close, expected 1"
[ ! -f "$E2E_TMP/profile/control.ini" ] || e2e_fail "Close wrote: $(cat "$E2E_TMP/profile/control.ini")"
e2e_pass "Close cancelled the dialog and wrote nothing"
