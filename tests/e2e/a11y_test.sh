#!/usr/bin/env bash
# The window as a screen reader reads it: the real program under its own
# Xvfb server, session bus and accessibility bus (AT-SPI), its tree read
# with pyatspi (a11y_tree.py): the names of the list, the content view, the
# search field and the other unnamed-looking parts, the headword area no Tab
# stop for a short headword, and after a search typed into the field the
# rows that hit told apart by their description and the count of hits told
# as it changes.
#
# Usage: a11y_test.sh PATH/TO/brolteck-memo
# Exit 77 (skipped) only when a tool it needs is not installed.
set -euo pipefail

program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
require_tools Xvfb xdotool dbus-run-session
launcher=/usr/libexec/at-spi-bus-launcher
python=/usr/bin/python3
if [ ! -x "$launcher" ]; then
    echo "SKIPPED: $launcher is not installed (at-spi2-core)"
    exit 77
fi
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "SKIPPED: pyatspi is not installed (python3-pyatspi)"
    exit 77
fi

# A session bus of the test's own: the accessibility bus is found through it.
if [ -z "${MEMO_A11Y_SESSION:-}" ]; then
    exec dbus-run-session -- env MEMO_A11Y_SESSION=1 bash "$here/a11y_test.sh" "$@"
fi

e2e_begin
launcher_pid=""
cleanup_more() {
    # The launcher ends the accessibility bus it started.
    [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null && wait "$launcher_pid" 2>/dev/null
    return 0
}

start_xvfb

"$launcher" --launch-immediately 2>"$work/launcher.log" &
launcher_pid=$!
# Ready once it owns its name on the session bus (asked without starting
# one more by activation).
wait_for 20 sh -c "dbus-send --session --print-reply --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus |
    grep -q 'boolean true'" || fail "no accessibility bus ($(cat "$work/launcher.log"))"

cp "$program" "$work/brolteck-memo"
# Two of four memos hit "apple": one by its headword, one by its content.
printf 'apple\nred fruit\n\nbanana\nyellow\n\ncherry\nred\n\nplum\nlike an apple\n\n' >"$work/book.txt"
cd "$work"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ./brolteck-memo book.txt 2>>"$work/run.log" &
pid=$!
title='^book\.txt - Brolteck/Memo$'
wait_for 30 xdotool search --onlyvisible --name "$title" ||
    fail "no window for book.txt ($(cat "$work/run.log"))"
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name "$title" | head -n1)"

# The reader types the search itself, once it listens for what changes.
"$python" "$here/a11y_tree.py" "$pid" || fail "the accessibility tree (see above)"

xdotool key --clearmodifiers alt+x
wait_for 20 sh -c "! kill -0 $pid" || fail "the program did not quit"
wait "$pid" || fail "the program ended with status $?"
pid=""
echo "1 passed, 0 failed"
