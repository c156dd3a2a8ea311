#!/usr/bin/env bash
# The line users add to xscreensaver's `programs:` resource, wherever the docs show it (README,
# manual, man page), names the saver as the registration file and the module do: the settings
# program lists the quoted name, and without one it makes "Korvane-bitmap6" of the command.
#
#   tests/packaging/framework_line.sh PROGRAM MANPAGE XML README MANUAL
set -euo pipefail
program=${1:?usage: $0 PROGRAM MANPAGE XML README MANUAL}
page=$2 xml=$3 readme=$4 manual=$5
export ASAN_OPTIONS=detect_leaks=0
fail() { echo "FAIL: $*" >&2; exit 1; }

label=$("$program" --module-info | sed -n 's/^label //p')
[ -n "$label" ] || fail "--module-info gives no label"
xml_label=$(xmllint --xpath 'string(/screensaver/@_label)' "$xml") || fail "$xml does not parse"
[ "$xml_label" = "$label" ] || fail "the registration file's _label is '$xml_label', the module's label '$label'"
xml_name=$(xmllint --xpath 'string(/screensaver/@name)' "$xml")
[ "$xml_name" = korvane-bitmap6 ] || fail "the registration file names '$xml_name'"
echo "ok: the registration file is named korvane-bitmap6 and labelled '$label'"

want="\"$label\"  korvane-bitmap6 --root \\n"
check() {  # check WHAT TEXT: every programs: line in TEXT is the one wanted, and there is one
    local what=$1 text=$2 lines
    lines=$(grep -oE '("[^"]*" +)?korvane-bitmap6 --root \\n' <<<"$text" || true)
    [ -n "$lines" ] || fail "$what shows no programs: line"
    while IFS= read -r line; do
        [ "$line" = "$want" ] || fail "$what shows the programs: line '$line', not '$want'"
    done <<<"$lines"
    echo "ok: $what shows '$want' ($(wc -l <<<"$lines") times)"
}
check "the README" "$(cat "$readme")"
check "the manual" "$(cat "$manual")"
check "the man page" "$(MANWIDTH=200 LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null)"
