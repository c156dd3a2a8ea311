#!/usr/bin/env bash
# Set-up for a fresh Debian 12 or 13 machine: installs what is missing, builds, then runs the saver
# ("run") or the tests ("test"). It says first what it will install and make; then one line a
# step, while the output of apt, dpkg, debootstrap and the builds goes to a log file
# (build/setup-run.log, build/setup-test.log; KORVANE_SETUP_LOG=FILE puts it elsewhere), whose
# end is shown when a step fails. The tests' own output (ctest) stays on the terminal.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
what=${1:-}
# Jobs for every build and test run below (KORVANE_JOBS=N on a shared machine).
jobs=${KORVANE_JOBS:-$(nproc)}
export KORVANE_JOBS=$jobs KORVANE_PACKAGE_JOBS=${KORVANE_PACKAGE_JOBS:-$jobs} KORVANE_FUZZ_JOBS=${KORVANE_FUZZ_JOBS:-$jobs}

# What building the program and running it needs.
run_packages=(cmake ninja-build g++ pkg-config libx11-dev libx11-xcb-dev libxcb1-dev libxcomposite-dev libxext-dev
              libxrandr-dev libxinerama-dev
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
# slock, measured beside the locker (scripts/measure_exec_to_cover.sh, scripts/slock_as_user.sh).
test_packages+=(suckless-tools)
# Debian 13's compositors for them (sway 1.10, labwc 0.8), in a Debian 13 root made by
# scripts/debian_root.sh on other systems (scripts/e2e_wayland.sh asks for this list).
wayland_root_packages=(sway swaybg labwc wlr-randr grim wtype wayland-utils)
# KDE's and GNOME's compositors (KWin 6.3, mutter 48), headless, in a Debian 13 root of their own.
desktops_root_packages=(kwin-wayland mutter dbus dbus-user-session wayland-utils)
# On Debian 13 the machine's own labwc is Debian 13's.
if grep -qx 'VERSION_CODENAME=trixie' /etc/os-release 2>/dev/null; then
    test_packages+=(labwc wlr-randr swaybg)
fi

cache=${KORVANE_ROOT_CACHE:-/var/cache/korvane-roots}
# The roots "test" makes on Debian 12 (scripts/check_debian13.sh, and the Wayland tests' sway).
debian13_roots=(korvane-trixie-test sway-trixie)
test_user=korvane-e2e

is_root() { [ "$(id -u)" -eq 0 ]; }
on_debian13() { grep -qx 'VERSION_CODENAME=trixie' /etc/os-release; }

missing=()
find_missing() {  # find_missing PACKAGE...: fills missing with those not installed
    local p
    missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
}

# What an ordinary user runs to install the missing packages: su where there is no sudo.
root_hint() {
    echo "These packages are missing; install them as root, then run this again:" >&2
    echo "  su -c 'apt-get install ${missing[*]}'" >&2
    if command -v sudo >/dev/null; then
        echo "or, where you may use sudo:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
    fi
}

# Another apt (the daily timer, a package manager) may hold apt's locks for a while: install
# waits for the dpkg lock itself; update does not, so it is tried again while the lists' lock
# is held, for up to the same 5 minutes.
apt_options=(-q -o DPkg::Lock::Timeout=300 -o Dpkg::Use-Pty=0)
apt_update() {
    local waited=0 out
    while :; do
        out=$(DEBIAN_FRONTEND=noninteractive apt-get update "${apt_options[@]}" 2>&1) && { echo "$out"; return 0; }
        echo "$out"
        grep -q 'Could not get lock' <<<"$out" && [ "$waited" -lt 300 ] || return 1
        echo "apt's lists are locked by another apt; waiting ($waited s)"
        sleep 10
        waited=$((waited + 10))
    done
}
install_packages() {
    apt_update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${apt_options[@]}" --no-install-recommends "${missing[@]}"
}

log=${KORVANE_SETUP_LOG:-$here/build/setup-$what.log}
start_log() {
    mkdir -p "$(dirname "$log")"
    : >"$log"
}

# step [--report] TEXT COMMAND...: one line here, the command's output into the log, a line every
# 30 s while it runs, the log's end if it fails. --report shows the command's last line at the end.
step() {
    local report=0 text rc=0 started from pid ticker last
    [ "$1" = --report ] && report=1 && shift
    text=$1
    shift
    started=$(date +%s)
    from=$(($(wc -l <"$log") + 1))
    echo "$text ..."
    printf '\n=== %s  %s\n' "$(date -u '+%F %T UTC')" "$text" >>"$log"
    (while sleep 30; do
        echo "    ... $(($(date +%s) - started)) s; the log's last line: $(tail -n 1 "$log" | tr -d '\r' | cut -c 1-100)"
    done) &
    ticker=$!
    # In the background, so that a shell function run here stops at its first failing command.
    "$@" >>"$log" 2>&1 </dev/null &
    pid=$!
    wait "$pid" || rc=$?
    kill "$ticker" 2>/dev/null || true
    wait "$ticker" 2>/dev/null || true
    if [ "$rc" -ne 0 ]; then
        echo "FAILED after $(($(date +%s) - started)) s (exit $rc): $text. The end of $log:" >&2
        tail -n +"$from" "$log" | tail -n 40 | sed 's/^/    /' >&2
        exit "$rc"
    fi
    last=$(tail -n 1 "$log" | tr -d '\r')
    if [ "$report" = 1 ]; then echo "    $last"; fi
    echo "    done in $(($(date +%s) - started)) s"
}

build() {  # build DIR [cmake options...]
    local dir=$1
    shift
    cmake -S "$here" -B "$dir" -G Ninja -DKORVANE_COMPILE_JOBS="$jobs" "$@"
    cmake --build "$dir" -j "$jobs"
}

# Sway refuses to run as root: the Wayland end-to-end tests run it, and the program, as this user.
make_test_user() {
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$test_user"
}

# What "run" or "test" will do, before it does any of it.
announce() {  # announce run|test
    echo "scripts/setup.sh $1 will:"
    if [ ${#missing[@]} -eq 0 ]; then
        echo "  - install nothing: the packages it needs are installed"
    elif is_root; then
        echo "  - install ${#missing[@]} Debian packages with apt-get (waiting up to 5 minutes for apt's lock):"
        echo "${missing[*]}" | fold -s -w 92 | sed 's/^/      /'
    else
        echo "  - stop and name the ${#missing[@]} missing packages, which need root to install"
    fi
    if [ "$1" = run ]; then
        echo "  - build the program into build/release and run it (full screen, or headless into build/frames)"
    else
        echo "  - build the tree with the sanitizers into build/test, then the Debian package (in a scratch"
        echo "    folder), the fuzz targets (build/fuzz)"
        if ! is_root; then
            echo "  - leave out what needs root: the test user $test_user and the Debian 13 roots (the"
            echo "    Wayland tests then run as far as they can without them)"
        elif ! id "$test_user" >/dev/null 2>&1; then
            echo "  - make the system user $test_user (no home, no login), as whom the Wayland tests run sway;"
            echo "    userdel $test_user removes it"
        fi
        if is_root && ! on_debian13; then
            local r state
            echo "  - build and test the tree on Debian 13 too, in Debian 13 roots that debootstrap makes once"
            echo "    under $cache and later runs reuse (about 2.4 GB together):"
            for r in "${debian13_roots[@]}"; do
                state="to be made"
                # One file system only (a test may have /proc mounted inside), and a size that cannot be read
                # must not stop the set-up.
                [ -d "$cache/$r" ] && state="there already ($( (du -sxh "$cache/$r" 2>/dev/null || true) | cut -f 1))"
                echo "      $cache/$r: $state"
            done
            echo "    rm -rf $cache removes them (with nothing mounted inside)"
        fi
        echo "  - run every test (ctest), whose output closes this one"
    fi
    echo "The output of apt, dpkg, debootstrap and the builds goes to $log"
}

case "$what" in
    run)
        find_missing "${run_packages[@]}"
        start_log
        announce run
        if [ ${#missing[@]} -gt 0 ]; then
            is_root || { root_hint; exit 1; }
            step "Installing ${#missing[@]} packages" install_packages
        fi
        step "Building into build/release" build "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF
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
        find_missing "${run_packages[@]}" "${test_packages[@]}"
        start_log
        announce test
        if [ ${#missing[@]} -gt 0 ]; then
            is_root || { root_hint; exit 1; }
            step "Installing ${#missing[@]} packages" install_packages
        fi
        if is_root && ! id "$test_user" >/dev/null 2>&1; then
            step "Making the system user $test_user" make_test_user
        fi
        step "Building the tree with the sanitizers into build/test" \
            build "$here/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON -DKORVANE_WERROR=ON
        # The package and the fuzz targets are builds of their own; the tests come last, so that
        # their summary closes the output.
        step --report "Building and checking the Debian package (scripts/check_package.sh)" \
            bash "$here/scripts/check_package.sh"  # Release, no sanitizers
        step "Fuzzing each target for 5 s (scripts/fuzz_smoke.sh)" bash "$here/scripts/fuzz_smoke.sh" 5
        # Debian 13's compiler and libraries: build, unit tests and package in a root of its own.
        if on_debian13; then
            echo "This system is Debian 13: the tree was built and tested with its compiler above"
        elif is_root; then
            step --report "Debian 13: root, build, unit tests and package (scripts/check_debian13.sh)" \
                bash "$here/scripts/check_debian13.sh"
        else
            echo "Not root: the Debian 13 build (scripts/check_debian13.sh) needs root and is left out"
        fi
        # Debian 13's compositor for the Wayland tests, made once here rather than by the first
        # test that needs it (within its time limit).
        if is_root && ! on_debian13; then
            step "Debian 13 root with sway and labwc for the Wayland tests ($cache/sway-trixie)" \
                bash "$here/scripts/debian_root.sh" trixie sway-trixie "${wayland_root_packages[@]}"
        fi
        if is_root; then
            step "Debian 13 root with KWin and mutter for the Wayland tests ($cache/desktops-trixie)" \
                bash "$here/scripts/debian_root.sh" trixie desktops-trixie "${desktops_root_packages[@]}"
        fi
        echo "Running the tests (ctest) ..."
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
