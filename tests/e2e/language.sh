#!/bin/bash
# End to end: the language follows the environment. Every dialog (configure, change password,
# About, the prompt and the notice) is the same picture, pixel for pixel, with no language set,
# with C.UTF-8, with a German locale and with German first in LANGUAGE; the same English picture
# with an English locale and with a language that has no catalog; and the program's own messages
# are German in German and English as written elsewhere.
set -uo pipefail

BIN=${1:?usage: language.sh PATH-TO-korvane-bitmap6}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d /tmp/korvane-e2e-language-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "SKIP: Xvfb or xdotool missing"; exit 77; }

# shots NAME VARIABLE=VALUE...: the dialogs' pictures with exactly these locale variables.
shots() {
    local name=$1
    shift
    env -u LANG -u LANGUAGE -u LC_ALL -u LC_MESSAGES "$@" bash "$here/scripts/dialog_shots.sh" "$BIN" "$work/$name" \
        >"$work/$name.log" 2>&1 || fail "$name: $(cat "$work/$name.log")"
}

# same A B: every picture of A is byte for byte B's.
same() {
    local f
    for f in configure change about prompt notice; do
        cmp -s "$work/$1/$f.png" "$work/$2/$f.png" || fail "$f.png differs between $1 and $2"
    done
}

shots none
shots c_utf8 LANG=C.UTF-8
shots german LANG=de_DE.UTF-8
shots german_first LANG=en_GB.UTF-8 LANGUAGE=fr:de:en
shots english LANG=en_GB.UTF-8
shots french LC_ALL=fr_FR.UTF-8 LANG=de_DE.UTF-8
same none c_utf8
same none german
same none german_first
echo "ok: German, pixel for pixel the same, without a language, in C.UTF-8 and in German"
same english french
for f in configure change about prompt notice; do
    cmp -s "$work/none/$f.png" "$work/english/$f.png" && fail "$f.png is the same in English as in German"
done
echo "ok: English for an English locale and for a language without a catalog"

# The program's own messages: German in German, else English as written, also in C and with no
# language, where the dialogs are German. An empty line from a pipe is no password; a bad option.
say() { printf '\n' | env -u LANG -u LANGUAGE -u LC_ALL -u LC_MESSAGES "$@" "$BIN" --profile-dir="$work/profile" --set-password 2>&1; }
bad() { env -u LANG -u LANGUAGE -u LC_ALL -u LC_MESSAGES "$@" "$BIN" --ticks=0 2>&1; }
for case in "LANG=de_AT.UTF-8|es wurde kein Kennwort eingegeben|ungültige Zahl der Takte '0'" \
            "LANG=en_GB.UTF-8 LANGUAGE=fr:de|es wurde kein Kennwort eingegeben|ungültige Zahl der Takte '0'" \
            "LANG=en_US.UTF-8|no password was given|bad tick count '0'" \
            "LC_ALL=fr_FR.UTF-8 LANG=de_DE.UTF-8|no password was given|bad tick count '0'" \
            "LANG=C.UTF-8|no password was given|bad tick count '0'" \
            "LANG=C|no password was given|bad tick count '0'" \
            "|no password was given|bad tick count '0'"; do
    IFS='|' read -r vars password ticks <<<"$case"
    # shellcheck disable=SC2086  # the variables are words of their own
    case "$(say $vars)" in *"$password"*) ;; *) fail "${vars:-no language}: $(say $vars)" ;; esac
    # shellcheck disable=SC2086
    case "$(bad $vars)" in *"korvane-bitmap6: --ticks: $ticks"*) ;; *) fail "${vars:-no language}: $(bad $vars)" ;; esac
done
echo "ok: the program's own messages German in German, English in English, other languages and C"
