#!/usr/bin/env bash
# The locker's messages are in the program's language: it reads no catalog, the program tells it.
# A lock whose profile file is a folder is refused by the locker (the program does not read the
# profile for a lock): German in a German locale, English as written in C and in English.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

e2e_start_x 320 240
mkdir -p "$E2E_TMP/odd/control.ini"
ini=$E2E_TMP/odd/control.ini

# refusal LOCALE: what the lock said on standard error, after checking that it covered nothing.
refusal() {
    local rc=0
    env -u LANG -u LANGUAGE -u LC_MESSAGES LC_ALL=$1 XDG_RUNTIME_DIR=$E2E_TMP \
        "$E2E_PROGRAM" --profile-dir="$E2E_TMP/odd" /s 2>"$E2E_TMP/odd.err" || rc=$?
    [ "$rc" = 1 ] || e2e_fail "$1: the refused lock ended with $rc, expected 1: $(cat "$E2E_TMP/odd.err")"
    "$PROBE" covered && e2e_fail "$1: something was covered"
    cat "$E2E_TMP/odd.err"
}

german="korvane-bitmap6: die Profildatei $ini ist nicht zu gebrauchen (sie ist keine gewöhnliche Datei); nichts wurde verdeckt"
english="korvane-bitmap6: the profile file $ini cannot be used (it is not a regular file); nothing was covered"
for case in "de_DE.UTF-8|$german" "de_CH.UTF-8|$german" "C.UTF-8|$english" "en_GB.UTF-8|$english"; do
    said=$(refusal "${case%%|*}")
    [ "$said" = "${case#*|}" ] || e2e_fail "${case%%|*}: the locker said: $said"
done
e2e_pass "the locker's refusal is German in German locales and English in C and in English"

# Started by hand, with the language variable the program would set: still German, and only "de".
said=$(KORVANE_LOCKER_LANGUAGE=de "$(dirname "$E2E_PROGRAM")/korvane-locker" --frob 2>&1 || true)
case "$said" in *"unbekanntes oder fehlerhaftes Argument '--frob' (es wird von korvane-bitmap6"*) ;; *) e2e_fail "de: $said" ;; esac
said=$(KORVANE_LOCKER_LANGUAGE=../de "$(dirname "$E2E_PROGRAM")/korvane-locker" --frob 2>&1 || true)
case "$said" in *"unknown or malformed argument '--frob' (it is started by korvane-bitmap6"*) ;; *) e2e_fail "../de: $said" ;; esac
e2e_pass "the locker takes German only from the exact word de"
