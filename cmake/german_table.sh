#!/bin/sh
# german_table.sh MSGCAT PO OUT: the catalog's entries as C++ initialisers {"original", "text"},
# one a line, for a table compiled into a program. msgcat's string table writes each entry on one
# line with C's escapes; the header (the empty original) is left out.
set -eu
"$1" --stringtable-output --no-wrap "$2" |
    sed -n -e 's/^\xEF\xBB\xBF//' -e '/^"" = /d' -e 's/^\(".*"\) = \(".*"\);$/    {\1, \2},/p' >"$3.tmp"
mv "$3.tmp" "$3"
