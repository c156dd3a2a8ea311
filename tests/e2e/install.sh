#!/usr/bin/env bash
# `cmake --install` into a staging folder (DESTDIR): the program, its locker, its man page, the
# desktop entry that opens the configure dialog and the screen-saver framework's registration file,
# with the names the module definition gives.
source "$(dirname "$0")/../../scripts/e2e_lib.sh"

BUILD=$(cd "$(dirname "$E2E_PROGRAM")" && pwd)
PREFIX=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BUILD/CMakeCache.txt")
[ "$PREFIX" = /usr/local ] || echo "note: this build installs under $PREFIX"
STAGE=$E2E_TMP/stage
DESTDIR=$STAGE cmake --install "$BUILD" >"$E2E_TMP/install.log" 2>&1 || { cat "$E2E_TMP/install.log" >&2; e2e_fail "cmake --install failed"; }
ROOT=$STAGE$PREFIX

for f in bin/korvane-bitmap6 libexec/korvane-bitmap6/korvane-locker share/man/man6/korvane-bitmap6.6 \
    share/applications/korvane-bitmap6.desktop share/xscreensaver/config/korvane-bitmap6.xml \
    share/locale/en/LC_MESSAGES/korvane-bitmap6.mo share/locale/de/LC_MESSAGES/korvane-bitmap6.mo; do
    [ -f "$ROOT/$f" ] || e2e_fail "$PREFIX/$f was not installed (DESTDIR honoured?)"
done
[ -x "$ROOT/bin/korvane-bitmap6" ] || e2e_fail "the program is not executable"
[ -x "$ROOT/libexec/korvane-bitmap6/korvane-locker" ] || e2e_fail "the locker is not executable"
find "$STAGE" -type f | grep -v "^$STAGE$PREFIX/" && e2e_fail "files outside the prefix"
e2e_pass "everything lands under DESTDIR$PREFIX"

LABEL=$("$ROOT/bin/korvane-bitmap6" --module-info | sed -n 's/^label //p')
[ "$LABEL" = "Korvane Bitmap 6" ] || e2e_fail "the installed program reports the label '$LABEL'"

desktop=$ROOT/share/applications/korvane-bitmap6.desktop
[ "$(head -n 1 "$desktop")" = "[Desktop Entry]" ] || e2e_fail "the desktop entry has no [Desktop Entry] group"
grep -qx "Exec=korvane-bitmap6 /c" "$desktop" || e2e_fail "the desktop entry does not open the configure dialog"
grep -qx "Name=$LABEL" "$desktop" || e2e_fail "the desktop entry is not named '$LABEL'"
grep -qx "Type=Application" "$desktop" || e2e_fail "the desktop entry is no application"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop" || e2e_fail "invalid desktop entry"; fi
e2e_pass "the desktop entry opens the configure dialog under the module's label"

xml=$ROOT/share/xscreensaver/config/korvane-bitmap6.xml
if command -v xmllint >/dev/null; then
    xmllint --noout "$xml" || e2e_fail "the registration file is not well-formed XML"
    [ "$(xmllint --xpath 'string(/screensaver/@name)' "$xml")" = korvane-bitmap6 ] || e2e_fail "wrong saver name"
    [ "$(xmllint --xpath 'string(/screensaver/@_label)' "$xml")" = "$LABEL" ] || e2e_fail "wrong saver label"
    [ "$(xmllint --xpath 'string(/screensaver/command/@arg)' "$xml")" = --root ] || e2e_fail "the command is not --root"
    [ -n "$(xmllint --xpath 'normalize-space(/screensaver/_description)' "$xml")" ] || e2e_fail "no description"
else
    grep -q "<screensaver name=\"korvane-bitmap6\" _label=\"$LABEL\">" "$xml" || e2e_fail "wrong registration"
    grep -q '<command arg="--root"/>' "$xml" || e2e_fail "the command is not --root"
fi
e2e_pass "the framework's registration file runs the saver with --root"

man=$ROOT/share/man/man6/korvane-bitmap6.6
warnings=$(groff -man -Tutf8 -ww -z "$man" 2>&1)
[ -z "$warnings" ] || e2e_fail "the man page has roff warnings: $warnings"
text=$(MANWIDTH=200 man -l "$man" 2>/dev/null)
for want in "KORVANE-BITMAP6(6)" "$LABEL" "/s, -s, s" "/c, -c, c" "--window-id=ID" "--root" "--record=DIR" \
    "[Screen Saver.Korvane Dur6] Speed" "default 250" "PWProtected" "introType" "[ScreenSaver] Password" \
    "XSCREENSAVER_WINDOW" "KORVANE_PROFILE_DIR" "korvane-locker" "EXIT STATUS" "SIGTERM" "korvane-bitmap6 --root \\n" \
    "SCREENSAVERPROC" "ABOUTDLGPROC" "ordinal 8"; do
    grep -qF -- "$want" <<<"$text" || e2e_fail "the man page does not show '$want'"
done
e2e_pass "the man page covers the switches, options, settings, files, environment and exit codes"

grep -qF "  korvane-bitmap6 --root \\n" "$E2E_ROOT/README.md" || e2e_fail "the README lacks the programs: line"
e2e_pass "the README shows the programs: line"
