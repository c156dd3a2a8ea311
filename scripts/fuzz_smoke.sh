#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build folder of their own and runs each one for a
# few seconds on its seed corpus (tests/fuzz_corpus/TARGET). New inputs go to a scratch corpus,
# never into the tree; a crash leaves its input in BUILD/artifacts and fails the script.
#   scripts/fuzz_smoke.sh [SECONDS_PER_TARGET] [BUILD_DIR]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-5}
build=${2:-$here/build/fuzz}
jobs=${KORVANE_FUZZ_JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_FUZZ=ON \
    -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF -DKORVANE_COMPILE_JOBS="$jobs" >/dev/null
cmake --build "$build" --target fuzzers -j "$jobs"

mkdir -p "$build/artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
for target in profile script png options catalog locker; do
    mkdir -p "$scratch/$target"
    log="$build/fuzz_$target.log"
    if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/artifacts/$target-" "$scratch/$target" "$here/tests/fuzz_corpus/$target" >"$log" 2>&1; then
        echo "fuzz_$target: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -1), no fault"
    else
        echo "fuzz_$target: FAULT (log: $log, input under $build/artifacts/)" >&2
        tail -40 "$log" >&2
        failed=1
    fi
done
exit $failed
