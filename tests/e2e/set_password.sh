#!/bin/bash
# End to end: --set-password on a terminal (a pty: nothing echoed, the terminal's settings back
# afterwards, also after a signal at the prompt) and from a pipe, against the change dialog and
# the configure dialog driven headless with the same passwords: control.ini byte for byte the same.
set -uo pipefail

BIN=${1:?usage: set_password.sh PATH-TO-korvane-bitmap6}
work=$(mktemp -d /tmp/korvane-e2e-setpw-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# A profile as the configure dialog leaves it after one OK.
start='[Screen Saver.Korvane Dur6]
Speed=250
PWProtected=0'

# fresh NAME: a profile folder NAME with the starting profile.
fresh() {
    mkdir -p "$work/$1"
    printf '%s\n' "$start" >"$work/$1/control.ini"
}

# dialog NAME OLD NEW: the configure dialog (/c) on NAME's profile: tick protection (when it is
# off), open the change dialog, type OLD (when a password is set) and NEW twice, OK, then the configure
# dialog's OK.
dialog() {
    local name=$1 old=$2 new=$3 script="$work/$1.script"
    {
        grep -qx 'PWProtected=0' "$work/$name/control.ini" && echo "100 key k alt"  # Kennwortschutz
        echo "200 key s alt"   # Setze Kennwort...
        if [ -n "$old" ]; then
            echo "+200 text $old"
            echo "+100 key Tab"
        fi
        echo "+200 text $new"
        echo "+100 key Tab"
        echo "+100 text $new"
        echo "+100 key Return"  # the change dialog's OK
        echo "+300 key Return"  # the configure dialog's OK, which has the focus
    } >"$script"
    LANG=C.UTF-8 "$BIN" --backend=headless --profile-dir="$work/$name" --script="$script" /c 2>"$work/$name.err"
    [ $? -eq 1 ] || fail "the configure dialog did not end with 1: $(cat "$work/$name.err")"
}

# pty NAME TEXT...: --set-password on a pseudo-terminal, typing each TEXT after each prompt.
# Prints what the terminal showed, then "rc=N echo=on|off".
pty() {
    local name=$1
    shift
    python3 - "$BIN" "$work/$name" "$@" <<'PY'
import os, select, subprocess, sys, termios, time
binary, profile, *texts = sys.argv[1:]
master, slave = os.openpty()
env = dict(os.environ, LANG="C.UTF-8")
signal_at = None
if texts and texts[-1].startswith("SIGNAL:"):
    signal_at = int(texts.pop()[7:])
child = subprocess.Popen([binary, "--profile-dir=" + profile, "--set-password"], stdin=slave, stdout=slave,
                         stderr=slave, env=env, start_new_session=True)
seen = b""
def read_until(marker, start, limit=10):
    """Reads until `marker` shows after position `start` of what the terminal showed."""
    global seen
    end = time.time() + limit
    while seen.find(marker, start) < 0 and time.time() < end:
        r, _, _ = select.select([master], [], [], 0.2)
        if r:
            try:
                seen += os.read(master, 4096)
            except OSError:
                break
line = 0  # where the line after the last answer starts
for i, text in enumerate(texts):
    read_until(b": ", line)
    if signal_at == i:
        # Echo is off now: a signal at the prompt must leave the terminal as it was.
        time.sleep(0.2)
        child.terminate()
        break
    shown = len(seen)
    os.write(master, text.encode() + b"\n")
    read_until(b"\n", shown)
    line = seen.find(b"\n", shown) + 1
child.wait(timeout=20)
read_until(b"\x01", len(seen), limit=0.5)
lflag = termios.tcgetattr(slave)[3]
sys.stdout.write(seen.decode("utf-8", "replace"))
print("rc=%d echo=%s" % (child.returncode, "on" if lflag & termios.ECHO else "off"))
PY
}

# 1. No password yet: the dialog and the terminal write the same bytes.
fresh dialog1
dialog dialog1 "" geheim
grep -q '^Password=' "$work/dialog1/control.ini" || fail "the dialog wrote no password: $(cat "$work/dialog1/control.ini")"
fresh term1
out=$(pty term1 geheim geheim)
case "$out" in *"rc=0 echo=on"*) ;; *) fail "terminal: $out" ;; esac
case "$out" in *geheim*) fail "the typed password was echoed: $out" ;; esac
case "$out" in *"Neues Kennwort: "*"Kontrolleingabe: "*) ;; *) fail "not the dialog's labels: $out" ;; esac
cmp -s "$work/dialog1/control.ini" "$work/term1/control.ini" ||
    fail "terminal and dialog differ: $(diff "$work/dialog1/control.ini" "$work/term1/control.ini")"
fresh pipe1
printf 'geheim\n' | LANG=C.UTF-8 "$BIN" --profile-dir="$work/pipe1" --set-password >/dev/null 2>"$work/pipe1.err" ||
    fail "pipe: $(cat "$work/pipe1.err")"
cmp -s "$work/dialog1/control.ini" "$work/pipe1/control.ini" || fail "pipe and dialog differ"
echo "ok: a first password from a terminal and from a pipe is written as the dialogs write it"

# 2. A password set: the old one first; a wrong one is refused and changes nothing.
before=$(cat "$work/term1/control.ini")
out=$(pty term1 falsch)
case "$out" in *"Altes Kennwort: "*"Das alte Kennwort stimmt nicht."*"rc=1 echo=on"*) ;; *) fail "wrong old password: $out" ;; esac
[ "$(cat "$work/term1/control.ini")" = "$before" ] || fail "a wrong old password changed the profile"
printf 'falsch\nneu\n' | LANG=C.UTF-8 "$BIN" --profile-dir="$work/term1" --set-password >/dev/null 2>&1 &&
    fail "a wrong old password from a pipe was taken"
[ "$(cat "$work/term1/control.ini")" = "$before" ] || fail "a wrong old password from a pipe changed the profile"
cp -r "$work/dialog1" "$work/dialog2"
dialog dialog2 geheim anders
out=$(pty term1 GEHEIM anders anders)
case "$out" in *"rc=0 echo=on"*) ;; *) fail "changing the password: $out" ;; esac
cmp -s "$work/dialog2/control.ini" "$work/term1/control.ini" ||
    fail "a changed password: terminal and dialog differ: $(diff "$work/dialog2/control.ini" "$work/term1/control.ini")"
printf 'geheim\nneu\n' | LANG=C.UTF-8 "$BIN" --profile-dir="$work/dialog1" --set-password >/dev/null 2>&1 ||
    fail "old and new password from a pipe were refused"
echo "ok: the old password is asked for first, a wrong one is refused, a right one lets the password change"

# 3. A signal at the prompt: the terminal echoes again, nothing is written.
before=$(cat "$work/term1/control.ini")
out=$(pty term1 x SIGNAL:0)
case "$out" in *"echo=on"*) ;; *) fail "after SIGTERM at the prompt: $out" ;; esac
case "$out" in *"rc=0 "*) fail "SIGTERM at the prompt ended with 0" ;; esac
[ "$(cat "$work/term1/control.ini")" = "$before" ] || fail "a signal at the prompt changed the profile"
echo "ok: a signal at the prompt leaves the terminal echoing and the profile as it was"

# 4. =off as the configure dialog's OK with the box unticked: protection 0, the password kept.
LANG=C.UTF-8 "$BIN" --profile-dir="$work/term1" --set-password=off </dev/null >/dev/null 2>&1 || fail "=off failed"
grep -qx 'PWProtected=0' "$work/term1/control.ini" || fail "=off: $(cat "$work/term1/control.ini")"
grep -q '^Password=.' "$work/term1/control.ini" || fail "=off dropped the password"
"$BIN" --set-password=on >/dev/null 2>&1
[ $? -eq 2 ] || fail "--set-password=on was not refused with 2"
echo "ok: --set-password=off turns protection off and keeps the password"
