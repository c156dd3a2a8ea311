#!/usr/bin/env bash
# The floor under the saver's idle figures: the CPU time of a client that does only a band tick's
# unavoidable part on X (a wake-up every 250 ms and one shared-memory put of ROWS rows, see
# tools/x_tick_floor.cpp), and of the wake-up alone, each on an Xvfb of the given size.
#
#   scripts/x_tick_floor.sh PATH-TO-korvane-x-tick-floor [WIDTH HEIGHT [SECONDS [ROWS]]]
#
# Build it with `cmake --build DIR --target korvane-x-tick-floor` (Release).
floor=${1:?usage: $0 PATH-TO-korvane-x-tick-floor [WIDTH HEIGHT [SECONDS [ROWS]]]}
[ -x "$floor" ] || { echo "$floor is not an executable" >&2; exit 2; }
set -euo pipefail
width=${2:-1920}
height=${3:-1080}
seconds=${4:-30}
rows=${5:-13}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/korvane-floor.XXXXXX")
mkfifo "$tmp/displayfd"
Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp -noreset 3>"$tmp/displayfd" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
read -r -t 20 n <"$tmp/displayfd" || { cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=:$n
"$floor" $((seconds * 4)) "$rows" put
"$floor" $((seconds * 4)) "$rows" wake
