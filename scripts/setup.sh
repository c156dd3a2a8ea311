#!/usr/bin/env bash
# Set-up for a fresh Debian 12 or 13 machine: installs what is missing, builds, then runs the saver
# ("run") or the tests ("test").
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
what=${1:-}
# Jobs for every build and test run below (KORVANE_JOBS=N on a shared machine).
jobs=${KORVANE_JOBS:-$(nproc)}
export KORVANE_JOBS=$jobs KORVANE_PACKAGE_JOBS=${KORVANE_PACKAGE_JOBS:-$jobs} KORVANE_FUZZ_JOBS=${KORVANE_FUZZ_JOBS:-$jobs}

# What building the program and running it needs.
run_packages=(cmake ninja-build g++ pkg-config libx11-dev libxext-dev libxrandr-dev libxinerama-dev
              libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev libwayland-dev wayland-protocols
              libxkbcommon-dev fonts-liberation gettext
              libpam0g-dev libpam-runtime)
# The suite, the benchmarks and the X end-to-end tests.
test_packages=(build-essential libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev xvfb xdotool
               x11-utils xauth clang man-db groff-base libxml2-utils libxfixes-dev libxtst-dev
               xserver-xephyr procps x11-xserver-utils gdb python3)
# The Debian package's build and its checks (scripts/check_package.sh), also in clean Debian roots.
test_packages+=(debhelper dpkg-dev lintian desktop-file-utils debootstrap)
# libFuzzer's runtime: Debian's clang only recommends it; the unversioned name follows each
# release's clang (14 on Debian 12, 19 on Debian 13).
test_packages+=(libclang-rt-dev)
# The account password's tests: the real libpam under libpam-wrapper with pam_matrix; as root, a
# throwaway account (useradd, chpasswd, setpriv).
test_packages+=(libpam-wrapper passwd util-linux)
# The Wayland end-to-end tests under headless sway.
test_packages+=(sway wtype grim)
# Debian 13's compositors for them (sway 1.10, labwc 0.8), in a Debian 13 root made by
# scripts/debian_root.sh on other systems (scripts/e2e_wayland.sh asks for this list).
wayland_root_packages=(sway swaybg labwc wlr-randr grim wtype wayland-utils)
# KDE's and GNOME's compositors (KWin 6.3, mutter 48), headless, in a Debian 13 root of their own.
desktops_root_packages=(kwin-wayland mutter dbus dbus-user-session wayland-utils)
# On Debian 13 the machine's own labwc is Debian 13's.
if grep -qx 'VERSION_CODENAME=trixie' /etc/os-release 2>/dev/null; then
    test_packages+=(labwc wlr-randr swaybg)
fi

install_missing() {  # install_missing PACKAGE...
    local missing=()
    for p in "$@"; do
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
    cmake -S "$here" -B "$dir" -G Ninja -DKORVANE_COMPILE_JOBS="$jobs" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

case "$what" in
    run)
        install_missing "${run_packages[@]}"
        build "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF
        program="$here/build/release/korvane-bitmap6"
        if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
            echo "Running the saver full screen: a key, a click or a mouse move ends it."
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
        install_missing "${run_packages[@]}" "${test_packages[@]}"
        make_wayland_test_user
        build "$here/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON -DKORVANE_WERROR=ON
        # The package and the fuzz targets are builds of their own; the tests come last, so that
        # their summary closes the output.
        bash "$here/scripts/check_package.sh"  # Release, no sanitizers
        bash "$here/scripts/fuzz_smoke.sh" 5
        # Debian 13's compiler and libraries: build, unit tests and package in a root of its own.
        if grep -qx 'VERSION_CODENAME=trixie' /etc/os-release; then
            echo "This system is Debian 13: the tree was built and tested with its compiler above"
        elif [ "$(id -u)" -eq 0 ]; then
            bash "$here/scripts/check_debian13.sh"
        else
            echo "Not root: the Debian 13 build (scripts/check_debian13.sh) needs root and is left out"
        fi
        # Debian 13's compositor for the Wayland tests, made once here rather than by the first
        # test that needs it (within its time limit).
        if [ "$(id -u)" -eq 0 ] && ! grep -qx 'VERSION_CODENAME=trixie' /etc/os-release; then
            bash "$here/scripts/debian_root.sh" trixie sway-trixie "${wayland_root_packages[@]}" >/dev/null
        fi
        if [ "$(id -u)" -eq 0 ]; then
            bash "$here/scripts/debian_root.sh" trixie desktops-trixie "${desktops_root_packages[@]}" >/dev/null
        fi
        cd "$here/build/test"
        ctest -j "$jobs" --output-on-failure --timeout 300
        ;;
    packages)  # the list for "run" or "test", one a line, for roots made elsewhere
        case "${2:-}" in
            run) printf '%s\n' "${run_packages[@]}" ;;
            test) printf '%s\n' "${run_packages[@]}" "${test_packages[@]}" ;;
            wayland-root) printf '%s\n' "${wayland_root_packages[@]}" ;;
            desktops-root) printf '%s\n' "${desktops_root_packages[@]}" ;;
            *) echo "usage: scripts/setup.sh packages run|test|wayland-root|desktops-root" >&2; exit 2 ;;
        esac
        ;;
    *)
        echo "usage: scripts/setup.sh run|test|packages run|test|wayland-root|desktops-root" >&2
        exit 2
        ;;
esac
