#!/usr/bin/env bash
# End-to-end test of typing Japanese through a real input method (fcitx5 or
# ibus, with Mozc) into the real program under its own Xvfb server; romaji
# go in as key events, converted with Space and committed with Return:
#  1. The memo edit dialog: the Return that commits a conversion in the
#     headword field does not press OK, Esc during a composition cancels
#     only the composition, the Return that commits in the content inserts
#     no line break; a composition cancelled with Esc stays away after a
#     focus change, and one left when the other field is clicked is
#     committed once. OK, Ctrl+S: the memo file's CP932 bytes.
#  2. The find dialog: the committing Return neither closes it nor
#     searches; the next Return searches, and Ctrl+C copies the memo found.
#  3. The search field of the tool bar: the committed text is searched
#     after the pause; Return and Shift+Return step; a composition typed
#     over the text in force searches nothing (the field's own text is
#     empty meanwhile) and its committing Return does not step; Esc ends
#     the search and gives the list the focus; the text joined the find
#     dialog's history.
# Under ibus the two faults of its stack (Debian 12's Mozc with Qt 6.4's
# ibus plug-in) are reported as known faults, not as passes; under fcitx5
# they fail the test.
#
# Usage: ime_test.sh fcitx5|ibus PATH/TO/brolteck-memo
# Exit 77 (skipped), with the reason, when the input method cannot run here.
set -euo pipefail

framework=$1
program=$2
here=$(dirname "$0")
source "$here/common.sh"
source "$here/ime.sh"
require_tools Xvfb xdotool xclip iconv od

e2e_begin
chmod 755 "$work"  # the input method runs as another user

fail() {
    echo "FAILED ($framework): $*"
    [ -s "$work/run.log" ] && { echo "--- program:"; tail -n 20 "$work/run.log"; }
    [ -s "$work/im.log" ] && { echo "--- input method:"; tail -n 20 "$work/im.log"; }
    exit 1
}

passed=0
known=0
pass() {
    echo "ok: $*"
    passed=$((passed + 1))
}
# A fault of the ibus stack, seen again: reported, not counted as a pass.
known_fault() {
    echo "KNOWN FAULT ($framework, not of the program): $*"
    known=$((known + 1))
}

start_xvfb
ime_start "$framework"

cp "$program" "$work/brolteck-memo"
cd "$work"


# Starts the program on BOOK as the input method's user, focuses its window
# and waits until the window's input context is in use.
start() {
    ime_own "$work"
    ime_spawn ./brolteck-memo "$1" 2>>"$work/run.log"
    pid=$ime_spawned
    local title="^${1//./\\.} - Brolteck/Memo\$"
    wait_for 30 xdotool search --onlyvisible --name "$title" || fail "no window for $1"
    main=$(xdotool search --onlyvisible --name "$title" | head -n1)
    xdotool windowfocus --sync "$main"
    ime_wait_window
}

# Presses the KEY that opens the dialog titled TITLE, focuses the dialog and
# waits until the input method serves its first field, a line (keys sent
# before would go past it, or to the window).
open_dialog() {
    ime_mark
    xdotool key --clearmodifiers "$1"
    wait_for 20 xdotool search --onlyvisible --name "^$2\$" || fail "no dialog '$2'"
    dialog=$(xdotool search --onlyvisible --name "^$2\$" | head -n1)
    xdotool windowfocus --sync "$dialog"
    ime_wait_field line dialog
}

# Fails unless the dialog titled TITLE is still shown and no message box is.
still_open() {
    xdotool search --onlyvisible --name "^$1\$" >/dev/null || fail "$2"
    ! xdotool search --onlyvisible --name '^Brolteck/Memo$' >/dev/null ||
        fail "$2 (a message box came up)"
}

quit() { quit_window "$main"; }

# 1. The edit dialog.
sjis 'apple\r\nred fruit\r\n\r\n' >memo.txt
start memo.txt
open_dialog Insert 'メモの編集'
ime_type toukyou
xdotool key space Return
expect_field '東京' End
still_open 'メモの編集' "the Return that committed the headword closed the dialog"
pass "the Return that commits a conversion does not press OK"

# The input method hands the Tab back to the program: it moves the focus
# only then, and keys typed before would go to the headword.
ime_mark
xdotool key Tab
ime_wait_field text dialog
ime_type nihongomemo
xdotool key space Return
ime_type memo
xdotool key Return
expect_field '日本語メモめも' ctrl+End
pass "the Return that commits in the content inserts no line break"

# Esc during a composition, then the focus to the headword and back. The
# ctrl+End that ends the selection of the copy is handled first, or the
# composition would replace the selection.
ime_sync
ime_type aiueo
xdotool key Escape shift+Tab
expect_field '東京' End
still_open 'メモの編集' "Esc during a composition closed the dialog"
pass "Esc during a composition cancels only the composition"
xdotool key Tab
copy_field ctrl+End
content=$(xclip -o -selection clipboard)
ime_sync  # ctrl+End first, as above
if [ "$framework" = ibus ] && [ "$content" = '日本語メモめもあいうえお' ]; then
    known_fault "a composition cancelled with Esc came back at a focus change"
else
    [ "$content" = '日本語メモめも' ] || fail "the content is '$content', not '日本語メモめも'"
    pass "a composition cancelled with Esc stays away after a focus change"
fi

# A composition left when the headword field is clicked is committed once.
ime_type kaki
ime_wait_preedit 'かき'
xdotool mousemove --window "$dialog" 200 35 click 1
copy_field End
headword=$(xclip -o -selection clipboard)
xdotool key Tab
expect_field "${content}かき" ctrl+End
content="${content}かき"
if [ "$framework" = ibus ] && [ "$headword" = '東京かき' ]; then
    known_fault "a composition was committed twice by a click into another field"
else
    [ "$headword" = '東京' ] || fail "the headword is '$headword', not '東京'"
    pass "a composition left by a click into another field is committed once"
fi

xdotool key shift+Tab Return  # OK from the headword field
wait_for 20 sh -c "! xdotool search --onlyvisible --name '^メモの編集\$'" || fail "the dialog stayed"
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+s
want=$(sjis "apple\r\nred fruit\r\n\r\n$headword\r\n$content\r\n\r\n" | hex)
wait_for 20 sh -c "[ \"\$(od -An -v -tx1 memo.txt | tr -d ' \n')\" = '$want' ]" ||
    fail "memo.txt holds $(hex <memo.txt), not $want"
pass "the memo typed through the input method is saved in CP932"
quit

# 2. The find dialog. The first memo in the list is selected at start, and
#    only the second holds the string searched for.
sjis 'apple\nred fruit\n\n会議\n東京で定例。\n\nりんご\n赤い。\n\n' >book.txt
start book.txt
open_dialog ctrl+f '検索'
ime_type toukyou
xdotool key space Return
expect_field '東京' End
still_open '検索' "the Return that committed the search string closed the dialog or searched"
pass "the Return that commits in the find dialog neither closes it nor searches"
xdotool key Return
wait_for 20 sh -c "! xdotool search --onlyvisible --name '^検索\$'" || fail "the find dialog stayed"
xdotool windowfocus --sync "$main"
clipboard_set "(nothing copied)"
xdotool key --clearmodifiers ctrl+c
expect_clipboard '会議\n東京で定例。\n' "the search did not select the memo with 東京"
pass "the next Return searches"
quit

# 3. The search field. Four memos hold 東京: m1, m3, m4 and m5 (not a, the
#    first, which the list selects when it takes the focus, nor m2). Which
#    memo is selected is read from the list with Ctrl+C.
sjis 'm1\n東京で定例。\n\nm2\n赤い。\n\nm3\n東京駅\n\nm4\n東京タワー\n\nm5\n東京湾\n\n' >field.txt
start field.txt
ime_mark
xdotool key --clearmodifiers ctrl+k
ime_wait_field line main
ime_type toukyou
xdotool key space Return
expect_field '東京' End  # committed (and every key before handled)
xdotool key Tab Tab      # past the field's switch to the list
expect_selected m1 "the committed text was not searched"
pass "the text committed in the search field is searched, its first hit selected"
xdotool key slash Return Return shift+Return Tab Tab
expect_selected m3 "Return and Shift+Return did not step"
pass "Return and Shift+Return in the search field step through the hits"
# Typed over the selected text, which is the search in force: a search
# during the composition would end the search, and the next Return would
# search anew (m1); a committing Return that stepped would add one (m5).
ime_mark
xdotool key slash
ime_wait_field line main  # the field takes the input method's focus first
ime_type toukyou
xdotool key space Return
expect_field '東京' End
xdotool key Return Tab Tab
expect_selected m4 "a composition was searched, or its Return stepped"
pass "nothing is searched during a composition, and its committing Return does not step"
xdotool key slash Escape F3  # F3: no search in force, nothing to step to
expect_selected m4 "Esc did not end the search or give the list the focus"
pass "Esc in the search field ends the search and gives the list the focus"
# Nothing is typed through the input method here.
xdotool key --clearmodifiers ctrl+f
wait_for 20 xdotool search --onlyvisible --name '^検索$' || fail "no find dialog"
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^検索$' | head -n1)"
xdotool key Down  # the newest entry of the history
expect_field '東京' End
xdotool key Escape
wait_for 20 sh -c "! xdotool search --onlyvisible --name '^検索\$'" || fail "the find dialog stayed"
pass "the search field's text joined the find dialog's history"
quit

echo "$framework: $passed passed, $known known faults (not passes), 0 failed"
