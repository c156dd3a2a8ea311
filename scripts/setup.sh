#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine: installs what is missing, builds, then runs the saver
# ("run") or the tests ("test").
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
what=${1:-}

packages=(cmake ninja-build g++ pkg-config libx11-dev libxext-dev libfreetype-dev libfontconfig-dev
          fonts-liberation libpng-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev xvfb xdotool
          x11-utils xauth clang man-db groff-base libxml2-utils libxfixes-dev
          libxtst-dev xserver-xephyr)
# The Debian package's build and its checks (scripts/check_package.sh).
packages+=(debhelper dpkg-dev lintian desktop-file-utils)
# libFuzzer's runtime: Debian's clang only recommends it.
packages+=(libclang-rt-14-dev)
# The Wayland back end and its end-to-end tests under headless sway.
packages+=(libwayland-dev wayland-protocols libxkbcommon-dev sway wtype grim)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        DEBIAN_FRONTEND=noninteractive apt-get update -q
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    else
        echo "These packages are missing; install them and run this again:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
}

# Sway refuses to run as root: the Wayland end-to-end tests run it, and the program, as this user.
make_wayland_test_user() {
    [ "$(id -u)" -eq 0 ] || return 0
    id korvane-e2e >/dev/null 2>&1 ||
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin korvane-e2e
}

build() {  # build DIR [cmake options...]
    local dir=$1
    shift
    cmake -S "$here" -B "$dir" -G Ninja -DKORVANE_COMPILE_JOBS="$(nproc)" "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}

case "$what" in
    run)
        install_missing
        build "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF
        program="$here/build/release/korvane-bitmap6"
        if [ -n "${DISPLAY:-}" ]; then
            echo "Running the saver full screen on $DISPLAY: a key, a click or a mouse move ends it."
            exec "$program" /s
        fi
        frames="$here/build/frames"
        rm -rf "$frames"
        mkdir -p "$frames"
        echo "No display: rendering a short headless run into $frames"
        "$program" --backend=headless --seed=7 --ticks=160 --record="$frames" --profile-dir="$here/build/profile" /s
        echo "Wrote $(ls "$frames" | wc -l) frames to $frames"
        ;;
    test)
        install_missing
        make_wayland_test_user
        build "$here/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON -DKORVANE_WERROR=ON
        # The package and the fuzz targets are builds of their own; the tests come last, so that
        # their summary closes the output.
        bash "$here/scripts/check_package.sh"  # Release, no sanitizers
        bash "$here/scripts/fuzz_smoke.sh" 5
        cd "$here/build/test"
        ctest -j "$(nproc)" --output-on-failure --timeout 300
        ;;
    *)
        echo "usage: scripts/setup.sh run|test" >&2
        exit 2
        ;;
esac
