#!/usr/bin/env bash
# A saver asked to stop (SIGTERM as a session ending sends it, SIGINT as Ctrl+C, SIGHUP as a
# closed terminal) closes like a woken one: exit 0, and the display is left as it was found, also
# with the password prompt open.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

stop_and_check() {  # SIGNAL WHAT
    kill -"$1" "$SAVER_PID"
    e2e_wait_exit 1 || e2e_fail "$2: SIG$1 did not end the saver within a second"
    [ "$E2E_RC" = 0 ] || e2e_fail "$2: exit code $E2E_RC after SIG$1, expected 0"
    "$PROBE" covered && e2e_fail "$2: the cover window is still there after SIG$1"
    "$PROBE" grab-free || e2e_fail "$2: a grab was left behind after SIG$1"
    "$PROBE" cursor-hidden && e2e_fail "$2: the pointer stayed hidden after SIG$1"
    e2e_pass "$2: SIG$1 ends the saver with 0 and restores the display"
}

e2e_start_x 640 480
for sig in TERM INT HUP; do
    e2e_start_saver /s
    e2e_wait_covered 5
    stop_and_check "$sig" "running saver"
done

# Protected: a key opens the prompt (a window of the platform's on the cover); the signal still
# closes the saver, prompt and all.
e2e_profile PWProtected=1
e2e_frame_points "$E2E_TMP/prompt" 8
e2e_start_saver --record="$E2E_TMP/prompt" /s
e2e_wait_covered 5
xdotool key shift
e2e_wait_frame "$E2E_TMP/prompt" 8 10
stop_and_check TERM "saver with its password prompt"
