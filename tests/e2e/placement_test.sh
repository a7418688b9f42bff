#!/usr/bin/env bash
# End-to-end test of where the real window comes up and how large it is,
# under its own Xvfb server of 1280x800: a stored placement larger than the
# screen under a scale factor of 2, one from a monitor that is gone, and a
# binary file opened as the book with its one memo (a headword of thousands
# of bytes) selected. The window must lie within the screen every time, and
# the stored size must not grow from one start to the next.
#
# Usage: placement_test.sh PATH/TO/brolteck-memo
# Exit 77 (skipped) only when a tool it needs is not installed.
set -euo pipefail

program=$(realpath "$1")
source "$(dirname "$0")/common.sh"
require_tools Xvfb xdotool

e2e_begin

# A private X server of the given size, as start_xvfb starts one.
start_screen() {
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR
    export LC_ALL=C.UTF-8
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

start_screen 1280x800x24
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
cp "$program" "$work/brolteck-memo"
cd "$work"
ini="$work/brolteck-memo.ini"

# The main window (its title ends in the program's name after a file name).
main_window() { xdotool search --onlyvisible --name ' - Brolteck/Memo$' 2>/dev/null | head -n1; }

# Whether the main window lies fully within the screen.
fits() {
    local wid X Y WIDTH HEIGHT
    wid=$(main_window)
    [ -n "$wid" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$wid" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_w" ] &&
        [ $((Y + HEIGHT)) -le "$screen_h" ]
}
geometry() { xdotool getwindowgeometry "$(main_window)" 2>/dev/null | tr '\n' ' '; }

# Starts the program with the environment assignments in $1 (may be empty)
# and the arguments after it.
launch() {
    local assignments=$1
    shift
    # shellcheck disable=SC2086 # one word per assignment
    env $assignments ./brolteck-memo "$@" 2>>run.log &
    pid=$!
}
# The same, and waits for its window.
start() {
    launch "$@"
    wait_for 30 main_window || fail "no window ($(cat run.log))"
}

# Quits with Alt+X and waits for the end.
quit() { quit_window "$(main_window)"; }

stored() { sed -n "s/^$1=//p" "$ini"; }

write_window() {
    printf '[Window]\nLeft=%s\nTop=%s\nWidth=%s\nHeight=%s\nWindowState=Normal\n' "$@" >"$ini"
}

# 1. Stored at 1000x700 (device-independent pixels), started at a scale
#    factor of 2: twice that in screen pixels would not fit; it is fitted.
write_window 100 50 1000 700
start QT_SCALE_FACTOR=2
wait_for 20 fits || fail "scale factor 2: the window leaves the screen: $(geometry)"
quit
width=$(stored Width)
height=$(stored Height)
[ "$width" -le $((screen_w / 2)) ] && [ "$height" -le $((screen_h / 2)) ] ||
    fail "scale factor 2: stored ${width}x$height, more than the screen holds"

#    Started again at the same factor, nothing grows; at a factor of 1 the
#    same numbers are half the screen pixels.
start QT_SCALE_FACTOR=2
wait_for 20 fits || fail "scale factor 2, second start: $(geometry)"
quit
[ "$(stored Width)x$(stored Height)" = "${width}x$height" ] ||
    fail "the stored size changed from ${width}x$height to $(stored Width)x$(stored Height)"
start ""
wait_for 20 fits || fail "scale factor 1: $(geometry)"
quit
[ "$(stored Width)x$(stored Height)" = "${width}x$height" ] ||
    fail "scale factor 1: the stored size changed to $(stored Width)x$(stored Height)"

# 2. Stored on a monitor that is gone (far right and below this screen).
write_window 3000 2500 500 400
start ""
wait_for 20 fits || fail "placement from a gone monitor: $(geometry)"
quit

# 3. A binary file as the book: its one memo has a headword of thousands of
#    bytes. Selected, it wraps within the window; the window stays as it is.
write_window 100 50 600 400
head -c 16384 "$program" | tr -d '\n\r\032' >binary.bin
printf '\ncontent\n' >>binary.bin
launch "" binary.bin
# The message about a file that is no memo book comes before the window.
wait_for 20 xdotool search --onlyvisible --name '^Brolteck/Memo$' || fail "no message for the binary file"
box=$(xdotool search --onlyvisible --name '^Brolteck/Memo$' | head -n1)
xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers Return
wait_for 20 sh -c "! xdotool search --onlyvisible --name '^Brolteck/Memo\$'" || fail "the message stayed"
wait_for 30 main_window || fail "no window for the binary book ($(cat run.log))"
before=$(geometry)
main=$(main_window)
xdotool windowfocus --sync "$main"
# The first row becomes the current one, then the selected one.
xdotool key --clearmodifiers Down space
# The edit dialog opens only for a selected memo: it tells the memo is shown.
xdotool key --clearmodifiers ctrl+m
wait_for 20 xdotool search --onlyvisible --name '^メモの編集$' || fail "the memo was not selected"
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^メモの編集$' | head -n1)"
xdotool key --clearmodifiers Escape
wait_for 20 sh -c "! xdotool search --onlyvisible --name '^メモの編集\$'" || fail "the edit dialog stayed"
fits || fail "the binary book's headword pushed the window off the screen: $(geometry)"
[ "$(geometry)" = "$before" ] || fail "the window changed from $before to $(geometry)"
quit

echo "1 passed, 0 failed"
