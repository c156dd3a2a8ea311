#!/usr/bin/env bash
# The keyboard without a window manager: the configure dialog takes the input focus when it
# appears, and so does a dialog it opens (the focus comes back when that one closes), so that keys
# reach them while the pointer stays off them. A check property left behind by a window manager
# that is gone changes nothing; with a window manager (one that the root's check names, naming
# itself) the focus stays the manager's business.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

CAPTION='Korvane: Bitmap 6'
ABOUT='KORVANE - Information'
INI=$E2E_TMP/profile/control.ini

e2e_start_x 1024 768
xdotool mousemove 0 0  # on the bare root, away from every dialog

# dialog NAME: the id of the mapped window with that name.
dialog() {
    local id
    id=$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1) || true
    [ -n "$id" ] || e2e_fail "no window named '$1' appeared"
    echo "$id"
}

# focused WINDOW WHAT: WINDOW gets the focus by itself.
focused() {
    local had
    had=$("$PROBE" focus-on "$1" 5000) || e2e_fail "$2 did not take the focus (it is on $had)"
}

# The pointer is not over WINDOW (keys must not get there because of it).
pointer_off() {
    local under
    under=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
    [ "$under" != "$(($1))" ] || e2e_fail "the pointer is over the dialog"
}

# No window manager: type a new interval, open the About box and close it again, tick password
# protection, press Enter: OK writes both.
rm -rf "$E2E_TMP/profile"
e2e_start_saver /c
DIALOG=$(dialog "$CAPTION")
focused "$DIALOG" "the configure dialog"
pointer_off "$DIALOG"
xdotool key --delay 40 End BackSpace BackSpace BackSpace BackSpace 7 5 alt+i
ABOUT_BOX=$(dialog "$ABOUT")
focused "$ABOUT_BOX" "the About box"
xdotool key Return
focused "$DIALOG" "the configure dialog after the About box"
xdotool key --delay 40 alt+k Return
e2e_wait_exit 10 || e2e_fail "the configure dialog did not end after Enter"
[ "$E2E_RC" = 1 ] || e2e_fail "configure mode ended with $E2E_RC, not 1"
grep -qx 'Speed=75' "$INI" || e2e_fail "Speed=75 is not in control.ini: $(cat "$INI" 2>/dev/null)"
grep -qx 'PWProtected=1' "$INI" || e2e_fail "PWProtected=1 is not in control.ini: $(cat "$INI")"
e2e_pass "without a window manager the keys reach the dialogs, the pointer off them"

# A manager that is gone: the root's check names a window that does not name itself.
"$PROBE" wm-check stale >/dev/null
rm -rf "$E2E_TMP/profile"
e2e_start_saver /c
DIALOG=$(dialog "$CAPTION")
focused "$DIALOG" "the configure dialog (stale check property)"
xdotool key Escape
e2e_wait_exit 10 || e2e_fail "Escape did not cancel the dialog"
[ "$E2E_RC" = 1 ] || e2e_fail "a cancelled dialog ended with $E2E_RC, not 1"
[ ! -e "$INI" ] || e2e_fail "a cancelled dialog wrote control.ini"
e2e_pass "a check property left behind counts as no window manager"

# A window manager runs: the dialog leaves the focus where it is. Watching for something not to
# happen needs a time to watch over.
"$PROBE" wm-check self >/dev/null
e2e_start_saver /c
DIALOG=$(dialog "$CAPTION")
if "$PROBE" focus-on "$DIALOG" 1500 >/dev/null; then e2e_fail "the dialog took the focus from the window manager"; fi
kill -TERM "$SAVER_PID"
e2e_wait_exit 5 || e2e_fail "the dialog did not end on SIGTERM"
e2e_pass "with a window manager the focus is left to it"
