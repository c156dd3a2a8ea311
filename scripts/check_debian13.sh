#!/usr/bin/env bash
# The tree on Debian 13: builds it with warnings as errors and the sanitizers, runs the unit tests
# and builds and checks the package, in a Debian 13 root with the test dependencies (made once by
# debian_root.sh and reused). The end-to-end tests stay with the host.
#
#   scripts/check_debian13.sh        KORVANE_JOBS=N sets the build's jobs (default: all cores)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$here/scripts/tree_lib.sh"
jobs=${KORVANE_JOBS:-$(nproc)}
start=$SECONDS

mapfile -t packages < <(bash "$here/scripts/setup.sh" packages test)
root=$(bash "$here/scripts/debian_root.sh" trixie korvane-trixie-test "${packages[@]}")
echo "Debian 13 root ready in $((SECONDS - start)) s: $root"

# The tree as it is now (no file deleted here lingers there); the build folder beside it stays,
# so that a second run rebuilds only what changed.
work=$root/var/tmp/korvane-ci
sync_tree "$here" "$work/src"
trap unmount_root EXIT
mount_root "$root"
inside=/var/tmp/korvane-ci

# shellcheck disable=SC2016 # expanded inside the root
chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 JOBS="$jobs" SRC="$inside/src" \
    bash -euo pipefail -c '
    cd "$SRC"
    echo "Debian 13: $(g++ --version | head -n 1)"
    cmake -S . -B ../build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON -DKORVANE_WERROR=ON \
        -DKORVANE_COMPILE_JOBS="$JOBS" >/dev/null
    echo "Debian 13: building (its output in $SRC/../build/log, inside the root)"
    cmake --build ../build -j "$JOBS" -- -k 0 >../build/log 2>&1 ||
        { grep -A 12 -E "error|FAILED" ../build/log | head -n 200; exit 1; }
    echo "Debian 13: built with warnings as errors; running the unit tests"
    (cd ../build && ctest -j "$JOBS" -E "^e2e\\." --output-on-failure --timeout 300) >../build/ctest.log 2>&1 ||
        { tail -n 120 ../build/ctest.log; exit 1; }
    echo "Debian 13: $(grep "tests passed" ../build/ctest.log)"
    KORVANE_PACKAGE_JOBS=$JOBS bash scripts/check_package.sh
'
echo "Debian 13 build, unit tests and package passed in $((SECONDS - start)) s"
