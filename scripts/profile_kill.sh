#!/usr/bin/env bash
# Kills profile writers with SIGKILL at random moments, ROUNDS times, and counts what that did:
# torn files (a filler key or the end mark unreadable), lost keys (a key a writer had reported
# written that is gone) and leftover temporary files (before the next write, and at the end).
#   scripts/profile_kill.sh [ROUNDS] [BUILD_DIR]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${1:-1000}
build=${2:-$here/build/test}
. "$here/scripts/profile_stress_lib.sh"
leftovers() { find "$dir/p" -maxdepth 1 -regextype posix-extended -regex '.*/\.control\.ini\.[A-Za-z0-9]{6}' | wc -l; }

committed=()
torn=0
left_behind=0
most=0
for ((i = 1; i <= rounds; i++)); do
    "$tool" churn "$dir/p" "$i" >"$dir/out" 2>/dev/null &
    pid=$!
    sleep "0.0$((RANDOM % 60 + 10))"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    grep -q ok "$dir/out" && committed+=("$i")
    n=$(leftovers)
    left_behind=$((left_behind + n))
    [ "$n" -gt "$most" ] && most=$n
    result=$("$tool" check "$dir/p" "$lines")
    [ "$result" = "torn=0 lost=0" ] || torn=$((torn + 1))
done
lost=$("$tool" check "$dir/p" "$lines" "${committed[@]}" | sed 's/.*lost=//')
# One more write, as the next program run would make.
"$tool" writer "$dir/p" 99 1 >/dev/null
after=$(leftovers)
entries=$(ls -A "$dir/p" | tr '\n' ' ')
echo "rounds=$rounds writers_that_wrote_their_key=${#committed[@]} torn_files=$torn lost_keys=$lost"
echo "kills_that_left_a_temporary_file=$left_behind most_at_once=$most temporary_files_after_next_write=$after"
echo "folder: $entries"
