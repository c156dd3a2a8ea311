#!/usr/bin/env bash
# The locker links no font, PNG or dialog code, nor PAM (its password helper korvane-auth does):
# no FreeType, fontconfig, libpng or libpam among the
# libraries it loads (readelf's NEEDED, and ldd's whole list), and none of the platform's dialog,
# text or icon functions, nor the module's set-up, among its symbols.
# Usage: scripts/check_locker_links.sh PATH/TO/korvane-locker
set -euo pipefail
locker=${1:?usage: check_locker_links.sh korvane-locker}
[ -x "$locker" ] || { echo "FAIL: $locker is no program" >&2; exit 1; }
fail=0
needed=$(readelf -d "$locker" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
loaded=$(ldd "$locker" | awk '{print $1}')
for lib in libfreetype libfontconfig libpng libz.so libpam; do
    if grep -q "^$lib" <<<"$needed"$'\n'"$loaded"; then
        echo "FAIL: the locker loads $lib" >&2
        fail=1
    fi
done
# Defined symbols, demangled: what of the platform's windows, dialogs and text, and of the
# module, came in with the objects it links.
symbols=$(nm -C --defined-only "$locker" 2>/dev/null | awk '{ $1 = ""; $2 = ""; print }' || true)
# A packaged locker is stripped: only its libraries can be checked there (the build's is whole).
[ -n "$symbols" ] || echo "note: $locker is stripped; its symbols are not checked"
for sym in 'win::DialogBox' 'win::CreateDialog' 'win::MessageBox' 'win::DrawText' 'win::TextOut' \
    'win::CreateWindowEx' 'win::LoadString' 'win::GetPrivateProfileInt' 'win::LoadIcon' \
    'win::backend::IconArgb' 'SaverWinMain' 'resources::Install' 'module::ReadSettings' 'FT_' 'Fc' 'png_' 'pam_'; do
    if grep -q "^ *$sym" <<<"$symbols"; then
        echo "FAIL: the locker holds $sym" >&2
        fail=1
    fi
done
[ "$fail" = 0 ] || exit 1
held=" and holds no font, PNG or dialog code"
[ -n "$symbols" ] || held=", none of them a font or PNG library"
echo "ok: the locker needs $(tr '\n' ' ' <<<"$needed" | sed 's/ $//')$held"
