#!/usr/bin/env bash
# The locker's size: the non-blank lines of the code it is built from. Its link map
# (korvane-locker.map, written beside it at every link) names the objects the linker took, its own
# and those of the archives it took them from; the build's dependency records name each object's
# source and the tree's headers it includes. Generated protocol glue and system headers are not
# counted. Usage: scripts/locker_size.sh [BUILD_DIR] [--files]   (default build/test)
set -euo pipefail
build=${1:-build/test}
list=${2:-}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
map=$build/korvane-locker.map
[ -f "$map" ] || { echo "no link map at $map: build korvane-locker first" >&2; exit 1; }
# "libkorvane_x11.a(cover.cpp.o)" -> the object path "CMakeFiles/korvane_x11.dir/.../cover.cpp.o".
members=$(grep -oE 'lib(korvane_[a-z0-9_]+)\.a\([A-Za-z0-9_.-]+\.o\)' "$map" | sort -u |
          sed -E 's/lib(korvane_[a-z0-9_]+)\.a\((.*)\)/\1 \2/')
objects=$(ninja -C "$build" -t targets all 2>/dev/null | sed -n 's/: CXX_COMPILER.*//p; s/: C_COMPILER.*//p')
chosen=$(
    echo "CMakeFiles/korvane-locker.dir/lock/main.cpp.o"
    while read -r lib member; do
        grep -E "(^|/)CMakeFiles/$lib\.dir/(.*/)?$member$" <<<"$objects" || true
    done <<<"$members")
files=$(for o in $chosen; do ninja -C "$build" -t deps "$o"; done | sed -n 's/^    //p' |
        grep "^$top/" | grep -v "^$top/build" | sort -u)
[ -n "$list" ] && sed "s@^$top/@@" <<<"$files"
sources=$(grep -E '\.(cpp|c)$' <<<"$files" || true)
headers=$(grep -E '\.h$' <<<"$files" || true)
count() { if [ -n "$1" ]; then cat $1 | grep -cv '^[[:space:]]*$'; else echo 0; fi; }
echo "objects: $(wc -l <<<"$chosen")  sources: $(wc -l <<<"$sources") files, $(count "$sources") non-blank lines" \
     " headers: $(wc -l <<<"$headers") files, $(count "$headers") non-blank lines" \
     " total: $(count "$files") non-blank lines"
