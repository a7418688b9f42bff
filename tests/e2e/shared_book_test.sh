#!/usr/bin/env bash
# End-to-end test of a book that another program writes while the real
# program has it open, under its own Xvfb server; the other program is the
# real bmemo:
#  1. A memo added in the window, another with `bmemo set`; Ctrl+S and Enter
#     on whatever comes up: the file holds both, the backup bmemo's version.
#  2. A memo changed in the window and, differently, by bmemo; Ctrl+S and
#     Enter on everything: both versions are kept (Enter loses nothing).
#  3. The window unmodified and not active (a modal box of its own is), bmemo
#     adds a memo; the box closed and the window activated: the list shows
#     the new memo.
#
# Usage: shared_book_test.sh PATH/TO/brolteck-memo [PATH/TO/bmemo]
# (bmemo defaults to the one of the same build)
# Set E2E_SHOTS to a directory to keep screenshots of the boxes and notices.
# Exit 77 (skipped) only when a tool it needs is not installed.
set -euo pipefail

program=$(realpath "$1")
bmemo=$(realpath "${2:-$(dirname "$program")/../tools/bmemo/bmemo}")
source "$(dirname "$0")/common.sh"
require_tools Xvfb xdotool xclip

e2e_begin

[ -x "$bmemo" ] || fail "no bmemo at $bmemo"
start_xvfb
cp "$program" "$work/brolteck-memo"
cd "$work"

# A screenshot of the screen as NAME.png, when they are wanted; the window
# is given a moment to show what changed (only for the person looking).
shot() {
    if [ -n "${E2E_SHOTS:-}" ]; then
        sleep 1
        import -window root "$E2E_SHOTS/$1.png"
    fi
}
shot_file() { [ -n "${E2E_SHOTS:-}" ] && echo "$E2E_SHOTS/$1.png" || true; }

# Fails unless the book holds memo HEADWORD with exactly CONTENT (one line).
expect_memo() {
    [ "$("$bmemo" show book.txt "$1" 2>&1)" = "$2" ] ||
        fail "memo '$1' on disk is '$("$bmemo" show book.txt "$1" 2>&1)', not '$2'"
}

# Closes the edit dialog with OK (Enter in its headword field) and waits
# until it is gone and the main window has the focus again.
confirm_edit() {
    xdotool key Return
    wait_for 20 sh -c "! xdotool search --onlyvisible --name '^メモの編集\$'" || fail "the dialog stayed"
    xdotool windowfocus --sync "$main"
}

edit_dialog() {
    wait_for 20 xdotool search --onlyvisible --name '^メモの編集$' || fail "no edit dialog"
    xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^メモの編集$' | head -n1)"
}

printf 'apple\nred\n\nbanana\nyellow\n\n' >book.txt
./brolteck-memo book.txt 2>run.log &
pid=$!
wait_for 30 xdotool search --onlyvisible --name '^book\.txt - Brolteck/Memo$' ||
    fail "no window ($(cat run.log))"
main=$(xdotool search --onlyvisible --name '^book\.txt - Brolteck/Memo$' | head -n1)
xdotool windowfocus --sync "$main"

# 1. A memo added here and one by bmemo: merged at Ctrl+S, with one message.
xdotool key --clearmodifiers Insert
edit_dialog
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 'windowmemo'
confirm_edit
echo 'from bmemo' | "$bmemo" set book.txt outsidememo
theirs=$(md5sum <book.txt)
shot changed-on-disk
xdotool key --clearmodifiers ctrl+s
answer_box Return "$(shot_file merged)"
[ -z "$(boxes)" ] || fail "a further box came up"
expect_memo outsidememo 'from bmemo'
"$bmemo" show book.txt windowmemo >/dev/null || fail "the window's memo is not on disk"
expect_memo apple red
[ "$(md5sum <book.bak)" = "$theirs" ] || fail "the backup is not bmemo's version"

# 2. The same memo changed here and by bmemo: Enter keeps both, with no
# report after the question.
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers Home ctrl+m  # the list has the focus: apple
edit_dialog
xdotool key --clearmodifiers Tab ctrl+End
xdotool type --delay 20 ' window'
xdotool key --clearmodifiers shift+Tab
confirm_edit
echo 'red bmemo' | "$bmemo" set book.txt apple
xdotool key --clearmodifiers ctrl+s
# One box: the question says what keeping both does.
answer_box Return "$(shot_file conflict-question)"
[ -z "$(boxes)" ] || fail "a further box came up"
expect_memo 'apple(2)' 'red bmemo'
[ "$("$bmemo" show book.txt apple)" != 'red bmemo' ] || fail "the window's apple was lost"
"$bmemo" show book.txt apple | grep -q 'window' || fail "the window's apple was lost"

# 3. Unmodified: bmemo adds a memo while the about box is up; closed, and
# the window activated, the list shows it (the last row, copied). A look
# during the box is held back: the box's own window comes first.
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers F1
wait_for 20 xdotool search --onlyvisible --name '^バージョン情報$' || fail "no about box"
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^バージョン情報$' | head -n1)"
echo 'new on disk' | "$bmemo" set book.txt zzznew
xdotool key --clearmodifiers Escape
wait_for 20 sh -c "! xdotool search --onlyvisible --name '^バージョン情報\$'" || fail "the about box stayed"
xdotool windowfocus --sync "$main"
shot reloaded
last_row_is_new() {
    xdotool key --clearmodifiers End ctrl+c
    xclip -o -selection clipboard 2>/dev/null | grep -q '^zzznew'
}
wait_for 20 last_row_is_new || fail "the list does not show the new memo"
[ -z "$(boxes)" ] || fail "a box came up"

# Unmodified: Alt+X quits without a question.
xdotool key --clearmodifiers alt+x
wait_for 20 sh -c "! kill -0 $pid" || fail "the program did not quit (a question?)"
wait "$pid" || fail "the program ended with status $?"
pid=""
expect_memo zzznew 'new on disk'

echo "3 passed, 0 failed"
