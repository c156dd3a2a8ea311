#!/bin/bash
# Screenshots of the module's dialogs in the language the environment gives (LANG, LANGUAGE, ...):
#   scripts/dialog_shots.sh PATH-TO-korvane-bitmap6 OUTDIR
# writes OUTDIR/configure.png (password protection ticked), change.png (no password set yet),
# about.png, each a capture of its X window on a private Xvfb, and prompt.png (the password
# prompt) and notice.png (the wrong-password notice over it) out of a headless recording on a
# black desktop. Needs Xvfb, xdotool and the build's korvane-x11probe beside the program.
# The docs' pictures: run it with LANG=C.UTF-8 and LANG=en_GB.UTF-8 and copy the files to
# docs/images/dialog-NAME-de.png and dialog-NAME-en.png.
out=${2:?usage: dialog_shots.sh PATH-TO-korvane-bitmap6 OUTDIR}
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh" "$1"
mkdir -p "$out"

# shoot WINDOW FILE: the window's pixels once two captures in a row agree (painting has ended).
shoot() {
    local previous="$E2E_TMP/shot.previous.png" i
    "$PROBE" capture "$1" "$previous" || e2e_fail "cannot capture window $1"
    for i in $(seq 20); do
        sleep 0.1
        "$PROBE" capture "$1" "$2" || e2e_fail "cannot capture window $1"
        cmp -s "$previous" "$2" && return 0
        cp "$2" "$previous"
    done
    e2e_fail "window $1 did not stop changing"
}

# find_window REGEX: the visible window whose name matches, once it is there.
find_window() {
    local w
    w=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" | tail -n 1)
    [ -n "$w" ] || e2e_fail "no window named like '$1' appeared"
    echo "$w"
}

e2e_start_x 800 600
mkdir -p "$E2E_TMP/profile"
"$E2E_PROGRAM" --backend=x11 --profile-dir="$E2E_TMP/profile" /c >"$E2E_TMP/saver.out" 2>"$E2E_TMP/saver.err" &
E2E_PIDS+=($!)
configure=$(find_window '^Korvane: Bitmap 6$')
xdotool mousemove --window "$configure" 10 10
xdotool windowfocus --sync "$configure" 2>/dev/null || xdotool windowfocus "$configure"
# In tab order: the interval, OK, cancel, About, the protection box (ticked), the set-password button.
xdotool key --delay 60 Tab Tab Tab Tab space Tab space
change=$(find_window 'Kennwort|Password')
shoot "$change" "$out/change.png"
xdotool key Escape
xdotool key --delay 60 F1
about=$(find_window '^KORVANE - Information$')
shoot "$about" "$out/about.png"
xdotool key Escape
sleep 0.3
shoot "$configure" "$out/configure.png"
xdotool key Escape

# The prompt and the notice, over a black desktop that the band leaves black.
"$PROBE" solid-png "$E2E_TMP/black.png" 640 480 000000 || e2e_fail "cannot write the black desktop"
printf '[Screen Saver.Korvane Dur6]\nSpeed=100\nPWProtected=1\n\n[Screen Saver.Korvane]\nintroType=-3\n\n[ScreenSaver]\nPassword=GEHEIH\n' \
    >"$E2E_TMP/profile/control.ini"
printf '1000 key shift\n+500 text falsch\n+100 key Return\n' >"$E2E_TMP/input.txt"
"$E2E_PROGRAM" --backend=headless --profile-dir="$E2E_TMP/profile" --desktop="$E2E_TMP/black.png" \
    --script="$E2E_TMP/input.txt" --ticks=24 --record="$E2E_TMP/frames" /s 2>>"$E2E_TMP/saver.err" ||
    e2e_fail "the recording of the prompt failed"
"$PROBE" crop-png "$E2E_TMP/frames/frame-00014.png" "$out/prompt.png" 000000 || e2e_fail "no prompt in frame 14"
"$PROBE" crop-png "$E2E_TMP/frames/frame-00022.png" "$out/notice.png" 000000 || e2e_fail "no notice in frame 22"
