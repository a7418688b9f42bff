#!/usr/bin/env bash
# End-to-end test of a save that fails while quitting: the real program
# under its own Xvfb server, beyond a file-size limit, with Enter pressed on
# every box that comes up (save the changes? / the failure / discard and
# quit?). Enter must never discard the user's work: the program keeps
# running with its changes and the book on disk is unchanged.
#
# Usage: failed_save_test.sh PATH/TO/brolteck-memo
# Exit 77 (skipped) only when a tool it needs is not installed.
set -euo pipefail

program=$1
source "$(dirname "$0")/common.sh"
require_tools Xvfb xdotool

e2e_begin

start_xvfb
cp "$program" "$work/brolteck-memo"
cd "$work"

for i in $(seq 400); do printf 'headword%d\ncontent of memo %d\n\n' "$i" "$i"; done >book.txt
before=$(md5sum <book.txt)

# The limit's own output first: this test's output (a trace) may be beyond it.
(exec >run.log 2>&1 && ulimit -f 4 && exec ./brolteck-memo book.txt) &
pid=$!
wait_for 30 xdotool search --onlyvisible --name '^book\.txt - Brolteck/Memo$' ||
    fail "no window ($(cat run.log))"
main=$(xdotool search --name '^book\.txt - Brolteck/Memo$' | head -n1)
xdotool windowfocus --sync "$main"

# A change: a new memo typed into the edit dialog (ASCII only).
xdotool key --clearmodifiers Insert
wait_for 20 xdotool search --onlyvisible --name '^メモの編集$' || fail "no edit dialog"
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^メモの編集$' | head -n1)"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 'unsaved'
xdotool key Return
wait_for 20 sh -c "! xdotool search --onlyvisible --name '^メモの編集\$'" || fail "the dialog stayed"
xdotool windowfocus --sync "$main"

# Quit, and Enter on everything: Yes (save), OK (it failed), and the
# question whether to discard and quit, whose default must be No.
xdotool key --clearmodifiers alt+x
answer_box Return
answer_box Return
answer_box Return
kill -0 "$pid" 2>/dev/null || fail "the program quit and discarded the changes"
[ -z "$(boxes)" ] || fail "a further box came up"
xdotool search --onlyvisible --name '^book\.txt - Brolteck/Memo$' >/dev/null ||
    fail "the main window is gone"
[ "$(md5sum <book.txt)" = "$before" ] || fail "the book changed on disk"
[ -z "$(ls -A | grep -v -e '^book\.txt$' -e '^brolteck-memo' -e '^run\.log$' -e '^display$' -e '^xvfb\.log$')" ] ||
    fail "files were left behind: $(ls -A)"

echo "1 passed, 0 failed"
