#!/usr/bin/env bash
# The man page's OPTIONS, as man shows them, against the program's --help: the same options, each
# under its own tag, with the same text. (That --help lists every option the parser takes is a
# unit test, tests/app/options_test.cpp.)
#
#   tests/packaging/man_options.sh PROGRAM MANPAGE
set -euo pipefail
program=${1:?usage: $0 PROGRAM MANPAGE}
page=${2:?usage: $0 PROGRAM MANPAGE}
export ASAN_OPTIONS=detect_leaks=0
fail() { echo "FAIL: $*" >&2; exit 1; }

help=$("$program" --help) || fail "--help failed"

# --help's options: a line "  -NAMES  TEXT" starts one (NAMES ends at the first two blanks), a
# deeper indented line continues it, anything else ends the list's current one.
help_tags=$(awk '/^  -/ { s = substr($0, 3); i = index(s, "  "); print (i ? substr(s, 1, i - 1) : s) }' <<<"$help")
help_words=$(awk '
    /^  -/ { on = 1; print substr($0, 3); next }
    on && /^    +[^ ]/ { print; next }
    { on = 0 }' <<<"$help" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//')
[ -n "$help_tags" ] || fail "--help lists no options"

# The page as man renders it, wide enough that no paragraph is broken or hyphenated; OPTIONS runs
# to the next heading. A tag stands at the paragraph indent (7 columns), its text deeper.
rendered=$(MANWIDTH=1000 LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null) || fail "man cannot render $page"
section=$(awk '/^[A-Z]/ { on = ($0 == "OPTIONS"); next } on' <<<"$rendered")
[ -n "$section" ] || fail "the man page has no OPTIONS section"
man_words=$(tr -s ' \n' '  ' <<<"$section" | sed 's/^ //; s/ $//')

if [ "$man_words" != "$help_words" ]; then
    diff <(tr ' ' '\n' <<<"$help_words") <(tr ' ' '\n' <<<"$man_words") | head -n 20 >&2 || true
    fail "the man page's OPTIONS do not say what --help says (< --help, > man page)"
fi
echo "ok: the man page's OPTIONS hold --help's option text word for word"

# Each tag of --help opens a paragraph of its own: a line at the indent beginning with it.
tag_lines=$(grep -c '^       [^ ]' <<<"$section" || true)
[ "$tag_lines" = "$(wc -l <<<"$help_tags")" ] ||
    fail "the man page's OPTIONS have $tag_lines paragraphs, --help $(wc -l <<<"$help_tags") options"
while IFS= read -r tag; do
    grep -qxF "       $tag" <<<"$section" || grep -qE "^       $(sed 's/[][\.|$*+?(){}^]/\\&/g' <<<"$tag")( |$)" <<<"$section" ||
        fail "the man page has no paragraph tagged '$tag'"
done <<<"$help_tags"
echo "ok: every option of --help has its own paragraph in the man page ($tag_lines)"
