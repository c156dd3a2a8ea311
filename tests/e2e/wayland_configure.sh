#!/usr/bin/env bash
# The configure dialog on a Wayland compositor (headless sway): it shows as a window of its own
# over the desktop and gets the keyboard; a new interval typed, password protection ticked by its
# mnemonic and Enter for OK write both to control.ini and end the run with 1. SIGTERM cancels an
# open dialog: exit 1, nothing written, the window gone.
source "$(dirname "$0")/../../scripts/e2e_wayland.sh"

SECTION='Screen Saver.Korvane Dur6'

wl_start_sway 1024 768
wl_start_desktop ff0000
wl_start_pointer
wl_pointer move 1000 20

# The program writes "Key=value" lines into the saver's section: the file is ours to read.
value() { sed -n "/^\[$SECTION\]/,/^\[/s/^$1=//p" "$E2E_TMP/profile/control.ini"; }

# start_dialog: the dialog is shown once the middle of the output is no longer the desktop's red
# (the compositor centres a fixed-size window); the wait has a limit of 10 s in 0.2 s steps, since
# nothing tells another client that a window has appeared.
start_dialog() {
    wl_start_saver /c
    local i
    for ((i = 0; i < 50; i++)); do
        [ "$(wl_pixel 512 384)" != ff0000 ] && return 0
        e2e_still_running 0.2 || e2e_fail "the configure run ended at once (exit $E2E_RC)"
    done
    e2e_fail "no dialog appeared in the middle of the output"
}

start_dialog
e2e_pass "the configure dialog shows over the desktop"
# The focus starts in the interval field: replace 250 by 75, tick "Kennwortschutz" by its
# mnemonic (Enter still means the default button, OK), press Enter.
wl_type -k End -k BackSpace -k BackSpace -k BackSpace -k BackSpace 75
wl_type -M alt k -m alt
wl_type -k Return
e2e_wait_exit 5 || e2e_fail "OK did not end the configure run"
[ "$E2E_RC" = 1 ] || e2e_fail "configure mode ended with $E2E_RC, not 1"
[ -f "$E2E_TMP/profile/control.ini" ] || e2e_fail "OK wrote no control.ini"
[ "$(value Speed)" = 75 ] || e2e_fail "Speed is '$(value Speed)', not 75"
[ "$(value PWProtected)" = 1 ] || e2e_fail "PWProtected is '$(value PWProtected)', not 1"
[ "$(wl_desktop_keys)" = 0 ] || e2e_fail "the desktop window got keys meant for the dialog"
[ "$(wl_pixel 512 384)" = ff0000 ] || e2e_fail "the dialog is still shown"
e2e_pass "typed values and OK write Speed=75 and PWProtected=1, exit 1, the window gone"

rm -f "$E2E_TMP/profile/control.ini"
start_dialog
wl_type -k End -k BackSpace 9
kill -TERM "$SAVER_PID"
e2e_wait_exit 2 || e2e_fail "SIGTERM did not end the configure run"
[ "$E2E_RC" = 1 ] || e2e_fail "exit code $E2E_RC after SIGTERM, expected 1"
[ ! -f "$E2E_TMP/profile/control.ini" ] || e2e_fail "something was written: $(cat "$E2E_TMP/profile/control.ini")"
[ "$(wl_pixel 512 384)" = ff0000 ] || e2e_fail "the dialog is still shown after SIGTERM"
e2e_pass "SIGTERM cancels the configure dialog: exit 1, nothing written, the window gone"
