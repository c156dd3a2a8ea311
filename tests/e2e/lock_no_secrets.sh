#!/usr/bin/env bash
# Nothing typed leaves the processes: with an unlimited core limit, a SIGSEGV of the saver
# process while a password is half typed writes no core file anywhere, and another process of
# the same (unprivileged) user can attach to neither the locker nor the saver process.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

user=korvane-e2e  # made by scripts/setup.sh, as for the Wayland tests
for tool in gdb gcore setpriv; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    id "$user" >/dev/null 2>&1 || { echo "SKIP: the user $user does not exist (scripts/setup.sh makes it)"; exit 77; }
    as_user=(setpriv --reuid="$user" --regid="$user" --init-groups --)
    "${as_user[@]}" test -x "$E2E_PROGRAM" || { echo "SKIP: $user cannot run $E2E_PROGRAM"; exit 77; }
fi

# Where a core could go: the working folder, the profile and the runtime folder, all the user's.
# ASan would take SIGSEGV and the core limit itself; here the kernel's own rules must hold.
chmod 0711 "$E2E_TMP"
e2e_protected_profile
work=$E2E_TMP/work
install -d -m 0700 "$work" "$E2E_TMP/run"
[ "$(id -u)" -eq 0 ] && chown -R "$user:" "$work" "$E2E_TMP/run" "$E2E_TMP/profile"
E2E_SAVER_PREFIX=("${as_user[@]}" env XDG_RUNTIME_DIR="$E2E_TMP/run"
                  ASAN_OPTIONS=disable_coredump=0:handle_segv=0:handle_abort=0:detect_leaks=0)
E2E_PROGRAM=$(realpath "$E2E_PROGRAM") PROBE=$(realpath "$PROBE") LOCKPROBE=$(realpath "$LOCKPROBE")
cd "$work"
ulimit -c unlimited
e2e_start_x 640 480
e2e_start_locked_saver
saver=$(e2e_saver_process)

xdotool key x
sleep 0.3
xdotool type --delay 30 gehei

# Both processes: core limit 0 (hard too, so no child takes it back), and no ptrace for the user.
for pid in "$SAVER_PID" "$saver"; do
    grep -Eq '^Max core file size +0 +0 ' "/proc/$pid/limits" || e2e_fail "pid $pid: $(grep core "/proc/$pid/limits")"
    out=$("${as_user[@]}" gdb -nx -batch -p "$pid" -ex 'info registers rip' 2>&1 || true)
    echo "$out" | grep -q 'rip ' && e2e_fail "the user attached gdb to pid $pid"
    echo "$out" | grep -qi 'not permitted' || e2e_fail "gdb on pid $pid said: $out"
    "${as_user[@]}" gcore -o "$work/gcore" "$pid" >/dev/null 2>&1 && e2e_fail "gcore of pid $pid succeeded"
    compgen -G "$work/gcore*" >/dev/null && e2e_fail "gcore left a file for pid $pid"
done
e2e_pass "neither process lets the same user attach (gdb -p, gcore), both have core limit 0"

kill -SEGV "$saver"
saver=$(e2e_saver_process 10 "$saver") || e2e_fail "no saver process came back after SIGSEGV"
pattern=$(cat /proc/sys/kernel/core_pattern)
places=("$work" "$E2E_TMP")
case $pattern in
    '|'*) echo "note: cores go to a program ($pattern); the folders are looked at only" ;;
    /*) places+=("$(dirname "$pattern")") ;;
esac
found=$(find "${places[@]}" -maxdepth 3 -newer "$E2E_TMP/profile/control.ini" \( -name 'core*' -o -name "${pattern##*/}*" \) \
        -type f 2>/dev/null | head -5)
[ -z "$found" ] || e2e_fail "a core file was written: $found"
grep -rls gehei "$work" "$E2E_TMP/run" "$E2E_TMP/profile" && e2e_fail "the typed text is in a file"
e2e_pass "a SIGSEGV while typing leaves no core file and no typed text"

e2e_unlock "after the crash"
