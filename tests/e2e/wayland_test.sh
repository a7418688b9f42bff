#!/usr/bin/env bash
# End-to-end test of the real program under Wayland: a headless sway of its
# own, keys through wtype, the windows as sway's tree shows them, the
# clipboard through wl-copy and wl-paste.
#  1. A book with duplicate headwords opened at start: the box comes up over
#     the main window (the window it names as its parent), has the focus and
#     takes Return; every window besides the main one names its parent. The
#     window's app id is the desktop entry's name. Quitting keeps the
#     position stored in an X11 session (Left, Top) as it was.
#  2. Ins, a Japanese headword and a two-line content pasted into the edit
#     dialog, OK, Ctrl+S: the memo file's CP932 bytes.
#  3. Ctrl+F with a string pasted, F3 to the next hit, Ctrl+C with the list
#     focused: the clipboard holds the memo shown.
#  4. Ctrl+K, a string pasted into the search field: the first hit is
#     selected in the list; Alt+X quits.
#
# Run as root, the test runs sway (which refuses root) and everything it
# starts as nobody, in folders nobody owns.
# Set E2E_SHOTS to a directory to keep screenshots.
#
# Usage: wayland_test.sh PATH/TO/brolteck-memo
# Exit 77 (skipped) only when a tool it needs is not installed.
set -euo pipefail

program=$1
source "$(dirname "$0")/common.sh"
require_tools sway swaymsg wtype grim wl-copy wl-paste jq setpriv iconv od
if ! compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so' >/dev/null; then
    echo "SKIPPED: Qt's Wayland platform (qt6-wayland) is not installed"
    exit 77
fi

e2e_begin
sway_pid=""
keyboard_pid=""
cleanup_more() {
    [ -n "$keyboard_pid" ] && kill "$keyboard_pid" 2>/dev/null
    [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null
    true
}

# Everything below runs as this user: nobody when the test runs as root.
# (A command started in the background through the array, not a function,
# is the process whose number $! holds.)
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chown -R nobody:nogroup "$work" "$e2e_home"
fi
as_user() { "${run_as[@]}" "$@"; }
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY QT_QPA_PLATFORMTHEME
export LC_ALL=C.UTF-8
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

printf 'output HEADLESS-1 resolution 1280x800\nxwayland disable\n' >"$work/sway.conf"
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${run_as[@]}" sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway_pid=$!
socket() { compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -n1; }
wait_for 30 socket || fail "sway did not start: $(cat "$work/sway.log")"
export SWAYSOCK
SWAYSOCK=$(socket)
wait_for 30 as_user swaymsg -t get_outputs || fail "sway does not answer: $(cat "$work/sway.log")"
WAYLAND_DISPLAY=$(basename "$(compgen -G "$XDG_RUNTIME_DIR/wayland-*" | grep -v '\.lock$' | head -n1)")
export WAYLAND_DISPLAY
export QT_QPA_PLATFORM=wayland
# The seat's keyboard: each wtype brings a keyboard of its own, and without
# one that stays, the first key of each can be lost.
"${run_as[@]}" wtype -s 3600000 &
keyboard_pid=$!

cp "$program" "$work/brolteck-memo"
cd "$work"
ini="$work/brolteck-memo.ini"

# Keys: "ctrl+s", "alt+x", "Insert", "shift+Tab" (modifiers ctrl, alt, shift).
key() {
    local k args=()
    for k in "$@"; do
        local mods=() name=$k
        while [[ $name == *+?* ]]; do
            mods+=("${name%%+*}")
            name=${name#*+}
        done
        local m
        for m in "${mods[@]}"; do args+=(-M "$m"); done
        args+=(-k "$name")
        for m in "${mods[@]}"; do args+=(-m "$m"); done
    done
    as_user wtype "${args[@]}"
}

# The program's windows in sway's tree: "focused<TAB>app id<TAB>title".
views() {
    as_user swaymsg -t get_tree |
        jq -r '.. | objects | select(.pid? != null) | "\(.focused)\t\(.app_id)\t\(.name)"'
}
# Is there a window titled TITLE (with the focus: `focused TITLE`)?
shown() { views | cut -f3 | grep -qxF -- "$1"; }
focused() { views | grep -qxF -- "true	brolteck-memo	$1"; }
gone() { ! shown "$1"; }

shot() {
    if [ -n "${E2E_SHOTS:-}" ]; then
        as_user grim "$work/shot.png" && cp "$work/shot.png" "$E2E_SHOTS/wayland-$1.png"
    fi
}

# The clipboard: TEXT put on it, as it is (-n: no line break added), served
# by a wl-copy of this test until a program takes the clipboard over (it
# then ends); sets clip_pid.
clipboard_put() {
    "${run_as[@]}" wl-copy --foreground -n -- "$1" &
    clip_pid=$!
    wait_for 20 clipboard_is "$1" || fail "wl-copy did not take the clipboard"
}
# Does the clipboard hold exactly TEXT?
clipboard_is() { [ "$(as_user wl-paste -n 2>/dev/null | hex)" = "$(printf '%s' "$1" | hex)" ]; }
# Presses KEYS, the last of which copies, and returns once the program has
# taken the clipboard from a wl-copy of this test: then every key sent
# before has been handled (a paste among them has read the clipboard it
# was meant for). While the wl-copy of a paste still serves, it is the one
# to wait for.
copy_with() {
    if [ -z "$clip_pid" ] || ! kill -0 "$clip_pid" 2>/dev/null; then
        clipboard_put "(nothing copied $RANDOM)"
    fi
    key "$@"
    wait_for 20 sh -c "! kill -0 $clip_pid" || fail "nothing was copied (keys $*)"
}
# Fails with WHY unless the clipboard holds TEXT.
expect_clipboard() {
    clipboard_is "$1" || fail "$2: the clipboard holds '$(as_user wl-paste -n 2>&1)'"
}
# Pastes TEXT into the focused field in place of its text, checks it there
# by copying it back, and presses DESELECT. Qt gives up reading a paste
# after a second, which a busy machine can take: the field then stays as it
# was (and an empty one copies nothing). The keys select all and paste
# again until the copy holds TEXT: every paste pastes TEXT, so keys handled
# late change nothing.
paste() {
    local end=$((SECONDS + 40))
    while :; do
        clipboard_put "$1"
        key ctrl+a ctrl+v ctrl+a ctrl+c
        if wait_for 5 sh -c "! kill -0 $clip_pid" && clipboard_is "$1"; then
            break
        fi
        [ "$SECONDS" -lt "$end" ] ||
            fail "'$1' was not pasted: the clipboard holds '$(as_user wl-paste -n 2>&1)'"
    done
    key "$2"
}

# Waits until FILE holds exactly the bytes of the printf format EXPECTED (UTF-8, converted).
expect_file() {
    local want
    want=$(sjis "$2" | hex)
    wait_for 20 sh -c "[ \"\$(od -An -v -tx1 '$1' | tr -d ' \n')\" = '$want' ]" ||
        fail "$1 holds $(hex <"$1"), not $want"
}

# Starts the program on BOOK (as nobody, its protocol traced into
# wayland.log) and waits for its window titled TITLE to have the focus.
start() {
    WAYLAND_DEBUG=client "${run_as[@]}" ./brolteck-memo "$1" 2>"$work/wayland.log" &
    pid=$!
    wait_for 30 shown "$2" || fail "no window '$2' ($(grep -v '^\[' wayland.log | tail -n5))"
}
quit() {
    wait_for 20 focused "$1" || fail "the window '$1' does not have the focus"
    key alt+x
    wait_for 20 sh -c "! kill -0 $pid" || fail "the program did not quit (a question?)"
    wait "$pid" || fail "the program ended with status $?"
    pid=""
}

# The toplevels the program made, in wayland.log: each but the first (the
# main window) must name its parent.
check_parents() {
    awk '
        function toplevel() { match($0, /xdg_toplevel@[0-9]+/); return substr($0, RSTART, RLENGTH) }
        /-> xdg_surface@[0-9]+\.get_toplevel\(new id xdg_toplevel@/ {
            t = substr($0, index($0, "new id ") + 7); sub(/\).*/, "", t)
            if (main == "") main = t; else { orphan[t] = 1; made++ }
            next
        }
        /-> xdg_toplevel@[0-9]+\.set_parent\(xdg_toplevel@/ { delete orphan[toplevel()] }
        /-> xdg_toplevel@[0-9]+\.destroy\(/ {
            t = toplevel()
            if (t in orphan) { print t " had no parent"; bad = 1; delete orphan[t] }
            if (t == main) main = "(gone)"  # its number may be given again
        }
        END {
            for (t in orphan) { print t " has no parent"; bad = 1 }
            if (made == 0) { print "no window besides the main one"; bad = 1 }
            exit bad
        }
    ' "$work/wayland.log"
}

# Files the program writes to belong to its user.
own() { [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$@"; }

# Waits until the memo selected in the focused list is the one whose copy
# (Ctrl+C) is TEXT; else fails with WHY. The search runs in the background.
expect_selected() {
    local end=$((SECONDS + 20))
    while :; do
        copy_with ctrl+c
        ! clipboard_is "$1" || return 0
        [ "$SECONDS" -lt "$end" ] || fail "$2: the list copied '$(as_user wl-paste -n 2>&1)'"
    done
}

# 1. The box at start, the parents, the app id, the stored position.
sjis 'apple\nred\n\napple\ngreen\n\nbanana\nyellow\n\n' >dup.txt
printf '[Window]\nWindowState=Normal\nLeft=321\nTop=123\nWidth=700\nHeight=500\n' >"$ini"
own dup.txt "$ini"
start dup.txt 'Brolteck/Memo'
wait_for 20 focused 'Brolteck/Memo' || fail "the box at start does not have the focus: $(views)"
views | cut -f3 | grep -q ' - Brolteck/Memo$' || fail "the box came before the window: $(views)"
shot start-box
key Return
wait_for 20 gone 'Brolteck/Memo' || fail "the box did not take Return"
quit 'dup.txt - Brolteck/Memo'
out=$(check_parents) || fail "a window without a parent: $out"
grep -q 'xdg_toplevel@[0-9]*\.set_app_id("brolteck-memo")' wayland.log ||
    fail "the app id is not brolteck-memo: $(grep -o 'set_app_id([^)]*)' wayland.log | head -n1)"
[ "$(sed -n 's/^Left=//p' "$ini")" = 321 ] && [ "$(sed -n 's/^Top=//p' "$ini")" = 123 ] ||
    fail "the stored position was overwritten"
grep -q '^Width=' "$ini" || fail "no size stored"

# 2. Add a memo through the edit dialog, Japanese pasted, and save.
original='apple\r\nred fruit\r\n\r\n'
sjis "$original" >memo.txt
own memo.txt
start memo.txt 'memo.txt - Brolteck/Memo'
wait_for 20 focused 'memo.txt - Brolteck/Memo' || fail "the window does not have the focus"
key Insert
wait_for 20 focused 'メモの編集' || fail "no edit dialog with the focus: $(views)"
paste 'みかん' End
key Tab
paste $'黄色い\n冬の果物' ctrl+End
shot edit-dialog
key shift+Tab Return  # back to the headword field, where Enter is OK
wait_for 20 gone 'メモの編集' || fail "the edit dialog stayed"
wait_for 20 focused 'memo.txt - Brolteck/Memo' || fail "the window did not take the focus back"
key ctrl+s
expect_file memo.txt 'apple\r\nred fruit\r\n\r\nみかん\r\n黄色い\r\r\n冬の果物\r\n\r\n'
quit 'memo.txt - Brolteck/Memo'
out=$(check_parents) || fail "a window without a parent: $out"

# 3. Find and step to the next hit; Ctrl+C copies the memo shown.
sjis 'りんご\n赤い。\n\n会議\n月曜の定例。\n\n出張\n大阪へ新幹線。\n\n旅行\n新幹線で京都へ。\n\n' >book.txt
own book.txt
start book.txt 'book.txt - Brolteck/Memo'
wait_for 20 focused 'book.txt - Brolteck/Memo' || fail "the window does not have the focus"
key ctrl+f
wait_for 20 focused '検索' || fail "no find dialog with the focus: $(views)"
paste '新幹線' End
key Return
wait_for 20 gone '検索' || fail "the find dialog stayed"
wait_for 20 focused 'book.txt - Brolteck/Memo' || fail "the window did not take the focus back"
copy_with F3 ctrl+c
expect_clipboard $'旅行\n新幹線で京都へ。\n' "F3 did not show the second hit"
shot found

# 4. The search field: the first hit is selected.
key ctrl+k
paste '定例' End
key Tab Tab  # past the field's switch to the list
expect_selected $'会議\n月曜の定例。\n' "the search field did not select its hit"
shot search-field
quit 'book.txt - Brolteck/Memo'

echo "4 passed, 0 failed"
