#!/usr/bin/env bash
# Choosing and opening the Wayland back end where no compositor answers: --backend=wayland without
# one named is bad input (exit 2); a named one that is not there is a run-time failure (exit 1, one
# line); without --backend a named compositor wins over $DISPLAY unless the session is an X one.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

run() {  # EXPECTED-CODE EXPECTED-LINE ENV... -- ARGS...
    local code=$1 line=$2 env=()
    shift 2
    while [ "$1" != -- ]; do env+=("$1"); shift; done
    shift
    local rc=0
    env -i PATH="$PATH" ASAN_OPTIONS=detect_leaks=0 XDG_RUNTIME_DIR="$E2E_TMP" "${env[@]}" \
        "$E2E_PROGRAM" --profile-dir="$E2E_TMP/profile" "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || rc=$?
    [ "$rc" = "$code" ] || e2e_fail "${env[*]} $*: exit code $rc, expected $code ($(cat "$E2E_TMP/err"))"
    [ "$(wc -l <"$E2E_TMP/err")" = 1 ] || e2e_fail "${env[*]} $*: not one line: $(cat "$E2E_TMP/err")"
    [ "$(cat "$E2E_TMP/err")" = "korvane-bitmap6: $line" ] || e2e_fail "${env[*]} $*: said '$(cat "$E2E_TMP/err")'"
    e2e_pass "${env[*]} $*: exit $code, '$line'"
}

mkdir -p "$E2E_TMP/profile"
run 2 '--backend=wayland: no compositor to connect to ($WAYLAND_DISPLAY is not set)' -- --backend=wayland /s
run 1 "cannot connect to the Wayland compositor 'korvane-none'" WAYLAND_DISPLAY=korvane-none -- --backend=wayland /s
run 1 "cannot connect to the Wayland compositor 'korvane-none'" WAYLAND_DISPLAY=korvane-none -- --backend=wayland /c
# Without --backend, beside a $DISPLAY, a compositor that does not answer gives way to the display
# (tests/e2e/invocation.sh); an X session forces $DISPLAY whatever the compositor.
run 1 "cannot open the X display ':4999'" WAYLAND_DISPLAY=korvane-none DISPLAY=:4999 XDG_SESSION_TYPE=x11 -- /s
# $XDG_RUNTIME_DIR/wayland-0 counts as a named compositor.
touch "$E2E_TMP/wayland-0"
run 1 "cannot connect to the Wayland compositor 'wayland-0'" -- /s
