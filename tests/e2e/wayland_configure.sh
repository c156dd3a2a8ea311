#!/usr/bin/env bash
# The configure dialog on a Wayland compositor (headless sway): it shows as a window of its own
# over the desktop, with the program's name as its app id, and gets the keyboard; a new interval
# typed, password protection ticked by its mnemonic and Enter for OK write both to control.ini and
# end the run with 1. SIGTERM cancels an open dialog: exit 1, nothing written, the window gone. A
# held key repeats; a caption drag moves the dialog. Alt+Space opens the system menu, whose Close
# cancels.
source "$(dirname "$0")/../../scripts/e2e_wayland.sh"
wl_each_compositor "$@"

SECTION='Screen Saver.Korvane Dur6'

wl_start_sway 1024 768
wl_start_desktop ff0000
wl_start_pointer
wl_pointer move 1000 20

# The program writes "Key=value" lines into the saver's section: the file is ours to read.
value() { sed -n "/^\[$SECTION\]/,/^\[/s/^$1=//p" "$E2E_TMP/profile/control.ini"; }

# terminate_cancels WHAT SHOWN: SIGTERM ends WHAT with 1, writes nothing, and leaves no dialog
# on the screen (SHOWN names what would still be there).
terminate_cancels() {
    kill -TERM "$SAVER_PID"
    e2e_wait_exit 2 || e2e_fail "SIGTERM did not end $1"
    [ "$E2E_RC" = 1 ] || e2e_fail "exit code $E2E_RC after SIGTERM, expected 1"
    [ ! -f "$E2E_TMP/profile/control.ini" ] || e2e_fail "something was written: $(cat "$E2E_TMP/profile/control.ini")"
    [ "$(wl_pixel 512 384)" = ff0000 ] || e2e_fail "$2 still shown after SIGTERM"
}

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

# The compositor centres the fixed-size dialog: its caption stands 11 pixels below the top
# of a 282 x 165 frame, the system menu's first row 32 pixels below it.
CAPTION_X=612 CAPTION_Y=313 MENU_X=522 MENU_Y=334

start_dialog
[ "$(wl_pixel $CAPTION_X $CAPTION_Y)" = 000080 ] ||
    e2e_fail "the dialog's caption is not the active one: $(wl_pixel $CAPTION_X $CAPTION_Y)"
if [ "$WL_KIND" = sway ]; then
    app_ids=$(wl_swaymsg -t get_tree | grep -o '"app_id": *"[^"]*"' | tr '\n' ' ')
    [[ "$app_ids" =~ \"korvane-bitmap6\" ]] || e2e_fail "no window with the program's name as its app id: $app_ids"
    e2e_pass "the configure dialog shows over the desktop, active, with the program's name as its app id"
else
    e2e_pass "the configure dialog shows over the desktop, active (its app id is read through swaymsg, under sway only)"
fi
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

# A key held down repeats (the compositor leaves repeating to the client): one press of 7 held
# for a second fills the three-digit field.
rm -f "$E2E_TMP/profile/control.ini"
start_dialog
wl_type -k End -k BackSpace -k BackSpace -k BackSpace -P 7 -s 1000 -p 7
wl_type -k Return
e2e_wait_exit 5 || e2e_fail "OK did not end the configure run"
[ "$(value Speed)" = 777 ] || e2e_fail "a held 7 gave Speed '$(value Speed)', not 777"
e2e_pass "a held key repeats: Speed=777 from one press"

rm -f "$E2E_TMP/profile/control.ini"
start_dialog
wl_type -k End -k BackSpace 9
terminate_cancels "the configure run" "the dialog is"
e2e_pass "SIGTERM cancels the configure dialog: exit 1, nothing written, the window gone"

# The change-password dialog opens above its owner (a toplevel with the dialog as parent), which
# is no longer the active one; SIGTERM cancels both.
# Where the compositor puts the new dialog is its own: sway leaves the owner's caption in sight,
# inactive; labwc centres the new dialog over it, across the owner's middle row.
start_dialog
wl_type -M alt k -m alt
before=$(wl_pixels 380 384 264 1)
came() { [ "$(wl_pixel $CAPTION_X $CAPTION_Y)" != 000080 ] || [ "$(wl_pixels 380 384 264 1)" != "$before" ]; }
wl_type -M alt s -m alt
for ((i = 0; i < 25; i++)); do
    came && break
    e2e_still_running 0.2 || e2e_fail "the configure run ended (exit $E2E_RC)"
done
came || e2e_fail "no change-password dialog came over the configure dialog, the owner inactive"
wl_type geheim
terminate_cancels "the run with two dialogs open" "a dialog is"
e2e_pass "SIGTERM cancels the change-password dialog and the configure dialog beneath it"

# A drag on the caption moves the dialog (the compositor does the moving); the dialog goes on
# taking keys, and Esc cancels it.
start_dialog
wl_pointer move 560 $CAPTION_Y
wl_pointer press left
wl_pointer move 565 $CAPTION_Y
# The first step of the drag hands the move to the compositor; the rest are its to follow.
e2e_still_running 0.3 || e2e_fail "the press on the caption ended the dialog (exit $E2E_RC)"
for x in 580 600 620 640 660; do wl_pointer move $x $CAPTION_Y; done
wl_pointer move 660 $((CAPTION_Y + 100))
wl_pointer release left
e2e_still_running 0.3 || e2e_fail "the drag ended the dialog (exit $E2E_RC)"
[ "$(wl_pixel $CAPTION_X $CAPTION_Y)" = ff0000 ] || e2e_fail "the caption is still where it was"
[ "$(wl_pixel $((CAPTION_X + 100)) $((CAPTION_Y + 100)))" = 000080 ] || e2e_fail "the caption did not follow the pointer"
wl_type -k Escape
e2e_wait_exit 5 || e2e_fail "Esc did not end the moved dialog"
[ "$E2E_RC" = 1 ] || e2e_fail "exit code $E2E_RC after Esc, expected 1"
e2e_pass "a caption drag moves the dialog by the pointer's way; Esc still cancels it"
wl_pointer move 1000 20

# Alt+Space opens the system menu on the dialog without taking the focus from it; its mnemonic C
# chooses Close, which cancels the dialog.
start_dialog
[ "$(wl_pixel $MENU_X $MENU_Y)" = ffffff ] || e2e_fail "something stands where the menu will: $(wl_pixel $MENU_X $MENU_Y)"
wl_type -M alt -k space -m alt
e2e_still_running 0.5 || e2e_fail "Alt+Space ended the dialog (exit $E2E_RC)"
[ "$(wl_pixel $MENU_X $MENU_Y)" = 000080 ] || e2e_fail "no menu with its first row chosen: $(wl_pixel $MENU_X $MENU_Y)"
[ "$(wl_pixel $CAPTION_X $CAPTION_Y)" = 000080 ] || e2e_fail "the menu took the activation from the dialog"
e2e_pass "Alt+Space opens the system menu below the box; the dialog stays active"
wl_type c
e2e_wait_exit 5 || e2e_fail "Close did not end the configure run"
[ "$E2E_RC" = 1 ] || e2e_fail "exit code $E2E_RC after Close, expected 1"
[ ! -f "$E2E_TMP/profile/control.ini" ] || e2e_fail "Close wrote: $(cat "$E2E_TMP/profile/control.ini")"
e2e_pass "Close cancelled the dialog and wrote nothing"
