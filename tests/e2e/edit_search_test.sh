#!/usr/bin/env bash
# End-to-end test of editing and searching in the real program, under its own
# Xvfb server, driven with xdotool key strokes:
#  1. Ins, a Japanese headword and a two-line content pasted into the edit
#     dialog, OK, Ctrl+S: the memo file's CP932 bytes; then Del, Ctrl+Z and
#     Ctrl+S again: the book unchanged, the backup the version before the
#     first save, and the program quits without a question.
#  2. Ctrl+F with a string pasted, F3 to the next hit, Ctrl+C with the list focused:
#     the clipboard holds the shown memo with LF line breaks, as text on
#     this system is.
#  3. A book just opened, nothing selected: Down selects the first memo,
#     which Ctrl+C copies.
#  4. The loose switch on (as the settings file keeps it): かれー pasted into
#     the search field finds ｶﾚｰ (half-width) and カレー, and Return steps
#     from the one to the other.
#  5. A UTF-8 book: 苺 and a content with 🍓 (which Shift-JIS cannot hold)
#     pasted into the edit dialog, OK, Ctrl+S: the file stays UTF-8 and holds
#     the new memo; the status bar's panel is not read, the bytes tell.
#
# Usage: edit_search_test.sh PATH/TO/brolteck-memo
# Exit 77 (skipped) only when a tool it needs is not installed.
set -euo pipefail

program=$1
source "$(dirname "$0")/common.sh"
require_tools Xvfb xdotool xclip iconv od

e2e_begin

start_xvfb

cp "$program" "$work/brolteck-memo"
cd "$work"


# Starts the program on BOOK and focuses its window.
start() {
    ./brolteck-memo "$1" 2>>"$work/run.log" &
    pid=$!
    wait_for 30 xdotool search --onlyvisible --name "^${1//./\\.} - Brolteck/Memo\$" ||
        fail "no window for $1 ($(cat "$work/run.log"))"
    main=$(xdotool search --onlyvisible --name "^${1//./\\.} - Brolteck/Memo\$" | head -n1)
    xdotool windowfocus --sync "$main"
}

# Waits for the dialog titled TITLE and focuses it.
dialog() {
    wait_for 20 xdotool search --onlyvisible --name "^$1\$" || fail "no dialog '$1'"
    xdotool windowfocus --sync "$(xdotool search --onlyvisible --name "^$1\$" | head -n1)"
}

# Waits until FILE holds exactly the bytes of the printf format EXPECTED (UTF-8, converted).
expect_file() {
    local want
    want=$(sjis "$2" | hex)
    wait_for 20 sh -c "[ \"\$(od -An -v -tx1 '$1' | tr -d ' \n')\" = '$want' ]" ||
        fail "$1 holds $(hex <"$1"), not $want"
}

# 1. Add a memo, save; delete it, undo, save again.
original='apple\r\nred fruit\r\n\r\n'
sjis "$original" >memo.txt
start memo.txt
xdotool key --clearmodifiers Insert
dialog 'メモの編集'
clipboard_set 'みかん'
xdotool key ctrl+v
expect_field 'みかん' End
xdotool key Tab
clipboard_set $'黄色い\n冬の果物'
xdotool key ctrl+v
expect_field $'黄色い\n冬の果物' ctrl+End
xdotool key shift+Tab Return  # back to the headword field, where Enter is OK
wait_for 20 sh -c "! xdotool search --onlyvisible --name '^メモの編集\$'" || fail "the dialog stayed"
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+s
# The dialog's lines are joined by CR LF, and the writer turns each LF into CR LF.
added='apple\r\nred fruit\r\n\r\nみかん\r\n黄色い\r\r\n冬の果物\r\n\r\n'
expect_file memo.txt "$added"
expect_file memo.bak "$original"

xdotool key --clearmodifiers Delete
xdotool key --clearmodifiers ctrl+z
xdotool key --clearmodifiers ctrl+s  # undone to the saved state: nothing to save
# Not modified any more: Alt+X quits at once, with no question. Once the
# program has ended, it has handled every key before.
xdotool key --clearmodifiers alt+x
wait_for 20 sh -c "! kill -0 $pid" || fail "the program did not quit (a question?)"
wait "$pid" || fail "the program ended with status $?"
pid=""
expect_file memo.txt "$added"
expect_file memo.bak "$original"

# 2. Search, step, copy the shown memo with the list focused.
sjis 'りんご\n赤い。\n\n会議\n月曜の定例。\n\n出張\n大阪へ新幹線。\n切符を買う。\n\n旅行\n新幹線で京都へ。\n夏に行く。\n\n' >book.txt
start book.txt
xdotool key --clearmodifiers ctrl+f
dialog '検索'
clipboard_set '新幹線'
xdotool key ctrl+v
expect_field '新幹線' End
xdotool key Return
wait_for 20 sh -c "! xdotool search --onlyvisible --name '^検索\$'" || fail "the find dialog stayed"
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers F3 ctrl+c
expect_clipboard '旅行\n新幹線で京都へ。\n夏に行く。\n' "F3 did not show the second hit"
xdotool key --clearmodifiers alt+x
wait_for 20 sh -c "! kill -0 $pid" || fail "the program did not quit"
wait "$pid" || fail "the program ended with status $?"
pid=""

# 3. Down with nothing selected selects the first memo, not the second.
start book.txt
xdotool key --clearmodifiers Down ctrl+c
expect_clipboard 'りんご\n赤い。\n' "Down selected another memo"
xdotool key --clearmodifiers ctrl+q
wait_for 20 sh -c "! kill -0 $pid" || fail "the program did not quit"
wait "$pid" || fail "the program ended with status $?"
pid=""

# 4. Loose matching from the search field. In list order: apple, b, c, d;
#    かれー is loosely in b and c only.
printf '[Search]\nLoose=1\n' >>brolteck-memo.ini
sjis 'apple\nred\n\nb\nｶﾚｰの店\n\nc\nカレー粉\n\nd\nかき\n\n' >loose.txt
start loose.txt
xdotool key --clearmodifiers ctrl+k
clipboard_set 'かれー'
xdotool key ctrl+v
expect_field 'かれー' End
xdotool key Tab Tab  # past the field's switch to the list
expect_selected b "かれー did not find the half-width ｶﾚｰ"
xdotool key --clearmodifiers slash Return Tab Tab
expect_selected c "Return did not step to カレー"
xdotool key --clearmodifiers ctrl+q
wait_for 20 sh -c "! kill -0 $pid" || fail "the program did not quit"
wait "$pid" || fail "the program ended with status $?"
pid=""

# 5. 🍓 into a UTF-8 book through the clipboard, and saved.
printf 'りんご\r\n赤い\r\n\r\n' >utf8.txt
start utf8.txt
xdotool key --clearmodifiers Insert
dialog 'メモの編集'
clipboard_set '苺'
xdotool key ctrl+v
expect_field '苺' End
xdotool key Tab
clipboard_set $'甘い🍓\n春'
xdotool key ctrl+v
expect_field $'甘い🍓\n春' ctrl+End
xdotool key shift+Tab Return
wait_for 20 sh -c "! xdotool search --onlyvisible --name '^メモの編集\$'" || fail "the dialog stayed (a refusal?)"
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+s
want=$(printf 'りんご\r\n赤い\r\n\r\n苺\r\n甘い🍓\r\r\n春\r\n\r\n' | hex)
wait_for 20 sh -c "[ \"\$(od -An -v -tx1 utf8.txt | tr -d ' \n')\" = '$want' ]" ||
    fail "utf8.txt holds $(hex <utf8.txt), not $want"
quit_window "$main"

echo "5 passed, 0 failed"
