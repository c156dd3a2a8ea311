#!/usr/bin/env bash
# Big and hostile profile files: the time to delete a section that has 100000 copies, and the
# memory one read or write takes on a file near the 64 MiB cap and on one above it. Memory is
# the process's peak (without sanitizers), beside the peak of the same call on a tiny file.
#   scripts/profile_big.sh [BUILD_DIR]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build/release}
[ -f "$build/build.ninja" ] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF -DKORVANE_COMPILE_JOBS=4 >/dev/null
cmake --build "$build" --target korvane-profile-stress -j 4 >/dev/null
tool="$build/tools/korvane-profile-stress"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/p"
ini="$dir/p/control.ini"

echo "== deleting a section with 100000 copies"
python3 -c "import sys; sys.stdout.write('[Keep]\nk=1\n' + '[Dup]\nd=1\n' * 100000)" >"$ini"
echo "erase [Dup]: $("$tool" erase "$dir/p" Dup -) ; left: $(wc -c <"$ini") bytes"

echo "== memory"
printf '[A]\nk=7\n' >"$ini"
echo "tiny file: read $("$tool" read "$dir/p" A k)"
echo "tiny file: set  $("$tool" set "$dir/p" A j)"
# Short lines are the worst case for a store that keeps a record per line.
python3 -c "import sys; sys.stdout.write('[A]\nk=7\n' + 'x=1\n' * (60 << 18))" >"$ini"
echo "$(wc -c <"$ini") bytes: read $("$tool" read "$dir/p" A k)"
echo "$(wc -c <"$ini") bytes: set  $("$tool" set "$dir/p" A j)"
python3 -c "import sys; sys.stdout.write('[A]\nk=7\n' + 'x=1\n' * (100 << 18))" >"$ini"
before=$(md5sum <"$ini")
echo "$(wc -c <"$ini") bytes: read $("$tool" read "$dir/p" A k 2>/dev/null)"
echo "$(wc -c <"$ini") bytes: set  $("$tool" set "$dir/p" A j 2>/dev/null); file unchanged: $([ "$(md5sum <"$ini")" = "$before" ] && echo yes || echo NO)"
"$tool" read "$dir/p" A k 2>&1 >/dev/null | sed 's/^/stderr: /'
