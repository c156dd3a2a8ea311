#!/usr/bin/env bash
# WRITERS processes write COUNT keys each into one profile file at the same time (every other key
# in a section they all share) while a reader reads the file over and over. Counts failed
# writes, keys lost afterwards, and reads that saw a half-written file.
#   scripts/profile_writers.sh [WRITERS] [COUNT] [BUILD_DIR]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
writers=${1:-4}
count=${2:-1000}
build=${3:-$here/build/test}
. "$here/scripts/profile_stress_lib.sh"

"$tool" reader "$dir/p" "$dir/stop" "$lines" >"$dir/reader" &
reader=$!
start=$(date +%s.%N)
pids=()
for ((w = 0; w < writers; w++)); do
    "$tool" writer "$dir/p" "$w" "$count" >"$dir/writer$w" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
end=$(date +%s.%N)
touch "$dir/stop"
wait "$reader"

failures=0
for ((w = 0; w < writers; w++)); do failures=$((failures + $(sed 's/failures=//' "$dir/writer$w"))); done
echo "writers=$writers writes_each=$count seconds=$(awk "BEGIN { printf \"%.1f\", $end - $start }") failed_writes=$failures $("$tool" lost "$dir/p" "$writers" "$count")"
echo "reader: $(cat "$dir/reader") (half: reads that saw a half-written file)"
