#!/bin/bash
# Whether German is the same picture as before: the dialogs (scripts/dialog_shots.sh) and a
# recorded saver run of an older build and of this one, in C.UTF-8 and de_DE.UTF-8, compared file
# by file; this build's English for contrast.
#   scripts/measure_language_pixels.sh OLD-korvane-bitmap6 NEW-korvane-bitmap6
# The probe (korvane-x11probe) is taken from beside NEW, or from $E2E_PROBE.
set -uo pipefail
old=${1:?usage: measure_language_pixels.sh OLD-PROGRAM NEW-PROGRAM}
new=${2:?usage: measure_language_pixels.sh OLD-PROGRAM NEW-PROGRAM}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export E2E_PROBE=${E2E_PROBE:-$(dirname "$new")/korvane-x11probe}
work=$(mktemp -d /tmp/korvane-language-pixels-XXXXXX)
trap 'rm -rf "$work"' EXIT

# run NAME PROGRAM LOCALE: the dialogs' pictures and a 240-tick recording (seed 7) into work/NAME.
run() {
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$3" bash "$here/scripts/dialog_shots.sh" "$2" "$work/$1" >/dev/null 2>&1 ||
        { echo "dialog_shots failed for $1" >&2; exit 1; }
    mkdir -p "$work/$1.profile"
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$3" "$2" --backend=headless --profile-dir="$work/$1.profile" \
        --seed=7 --ticks=240 --record="$work/$1/frames" /s 2>/dev/null
}
run old "$old" C.UTF-8
run new-c "$new" C.UTF-8
run new-de "$new" de_DE.UTF-8
run new-en "$new" en_GB.UTF-8
for name in new-c new-de new-en; do
    differ=0 total=0
    for f in $(cd "$work/old" && find . -name '*.png' | sort); do
        total=$((total + 1))
        cmp -s "$work/old/$f" "$work/$name/$f" || differ=$((differ + 1))
    done
    echo "$name against old C.UTF-8: $differ of $total pictures differ"
done
