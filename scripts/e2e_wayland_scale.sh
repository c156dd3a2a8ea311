# Shared by the Wayland tests of outputs at other scales and sizes (tests/e2e/wayland_scale*.sh),
# on top of e2e_wayland.sh: a protected run on a black start picture, and where a dialog stands in
# a grim shot (its navy frame: the longest row and column of that colour, which pieces of it that
# the saver's bands carry elsewhere never outdo).

# wl_start_lock_on_black: a protected "/s" on a black picture (anything else on the outputs is not
# the saver's), once its saver process has joined the locker.
wl_start_lock_on_black() {
    "$PROBE" solid-png "$E2E_TMP/black.png" 16 16 000000 || e2e_fail "cannot write the test picture"
    wl_own "$E2E_TMP/black.png"
    e2e_protected_profile
    wl_own "$E2E_TMP/profile"
    wl_start_saver --desktop="$E2E_TMP/black.png" --seed=1 /s
    e2e_saver_process 15 >/dev/null || e2e_fail "no saver process under the locker"
}

# wl_runs FILE RRGGBB: "W H COUNT LEFT RIGHT TOP BOTTOM" of that colour in a grim shot.
wl_runs() { "$WL_PROBE" runs "$1" "$2" || e2e_fail "cannot read $1"; }

# wl_dialog_centred WHAT FILE: the dialog's frame in the shot stands wholly inside it and centred
# within 2 pixels; sets DIALOG_W and DIALOG_H to its size.
wl_dialog_centred() {
    local what=$1 w h count l r t b
    read -r w h count l r t b <<<"$(wl_runs "$2" 000080)"
    echo "$what: shot $w x $h, the frame across $l-$r, down $t-$b"
    [ "$count" -gt 0 ] && [ $((r - l)) -gt 100 ] || e2e_fail "$what: no dialog shows"
    [ "$l" -gt 0 ] && [ "$t" -gt 0 ] && [ "$r" -lt "$w" ] && [ "$b" -lt "$h" ] ||
        e2e_fail "$what: the dialog touches the output's edge ($l-$r, $t-$b on $w x $h)"
    local dx=$(( (l + r) - w )) dy=$(( (t + b) - h ))
    [ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 4 ] || e2e_fail "$what: the dialog is not centred ($l-$r, $t-$b on $w x $h)"
    DIALOG_W=$((r - l)) DIALOG_H=$((b - t))
}
