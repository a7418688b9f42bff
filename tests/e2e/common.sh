# Shared by the end-to-end tests (sourced): the test's folder and its
# cleanup, tool checks, polling and a private X server.

# Says what went wrong (and the settings file, if the test has one) and ends
# the test; a test with more to show on a failure defines its own after
# sourcing this.
fail() {
    echo "FAILED: $*"
    if [ -f "${work:-}/brolteck-memo.ini" ]; then
        echo "--- settings file:"
        cat "$work/brolteck-memo.ini"
    fi
    exit 1
}

# Begins a test in a folder of its own, $work, with a home and XDG folders
# of its own (beside it, not in it) for everything the test starts: Qt's file
# dialog keeps its history in ~/.config/QtProject.conf, and no test may touch
# the user's. At the end, however it ends, the program ($pid), a clipboard
# owner ($clip_pid) and the X server ($xvfb_pid), whichever are set, are
# ended and both folders removed; a test with more to end defines
# cleanup_more.
e2e_begin() {
    work=$(mktemp -d)
    e2e_home=$(mktemp -d)
    export HOME="$e2e_home/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$e2e_home/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    xvfb_pid=""
    pid=""
    clip_pid=""
    trap cleanup EXIT
}
cleanup() {
    if declare -F cleanup_more >/dev/null; then
        cleanup_more || true
    fi
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$clip_pid" ] && kill "$clip_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work" "$e2e_home"
}

# Exits 77 (skipped) when one of the tools is not installed.
require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIPPED: $tool is not installed"
            exit 77
        fi
    done
}

# Polls COMMAND until it succeeds, for at most SECONDS.
wait_for() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# Starts Xvfb on a free display number, which it reports when ready, and
# points the programs started afterwards at it; sets xvfb_pid. -noreset: the
# server would reset when one program quits, and the next one could meet it
# mid-reset. -r: no auto-repeat, which a busy machine would set off between a
# key's press and its release (っっっっ東京 for toukyou).
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -r \
        3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    export LC_ALL=C.UTF-8
    # Leak reports of the libraries below Qt are no concern here.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

# The bytes of the printf format FORMAT (UTF-8) in CP932; the bytes of
# standard input as one line of hex digits.
sjis() { printf "$1" | iconv -f UTF-8 -t CP932; }
hex() { od -An -v -tx1 | tr -d ' \n'; }

# Waits until the clipboard holds exactly the bytes of the printf format
# FORMAT (line breaks included); else fails with WHY.
expect_clipboard() {
    local want
    want=$(printf "$1" | hex)
    wait_for 20 sh -c "[ \"\$(xclip -o -selection clipboard | od -An -v -tx1 | tr -d ' \n')\" = '$want' ]" ||
        fail "$2: the clipboard holds '$(xclip -o -selection clipboard 2>&1)'"
}

# Is TEXT (UTF-8, trailing line breaks aside) on the clipboard?
clipboard_holds() {
    [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]
}

# Puts TEXT (UTF-8) on the clipboard, served by an xclip of this test until a
# program takes the clipboard over (xclip then quits); sets clip_pid. Japanese
# goes into a field this way, never with `xdotool type`, which remaps spare
# key codes on the fly and now and then drops a character.
clipboard_set() {
    printf '%s' "$1" >"$work/clip.in"
    xclip -selection clipboard -quiet -i "$work/clip.in" >/dev/null 2>&1 &
    clip_pid=$!
    wait_for 20 clipboard_holds "$1" || fail "xclip did not take the clipboard"
}

# Waits until the memo selected in the focused list is the one headed WORD,
# read with Ctrl+C (its first line); else fails with WHY.
expect_selected() {
    local end=$((SECONDS + 20)) copied
    while :; do
        clipboard_set "(nothing copied $RANDOM)"
        xdotool key --clearmodifiers ctrl+c
        wait_for 10 sh -c "! kill -0 $clip_pid" || fail "nothing was copied from the list (wanted $1)"
        copied=$(xclip -o -selection clipboard | head -n1 | tr -d '\r')
        [ "$copied" != "$1" ] || return 0
        [ "$SECONDS" -lt "$end" ] || fail "$2: the memo selected is '$copied', not '$1'"
    done
}

# Copies all text of the focused field with Ctrl+A Ctrl+C and then presses
# DESELECT (End, ctrl+End) so that what is typed next does not replace it.
# Returns when the program has taken the clipboard from an xclip of this
# test, which also tells that every key sent before has been handled; the
# field's text is then on the clipboard. Fails when nothing was copied (no
# field has the focus). While the xclip of a paste still serves, it is the
# one to wait for: a new one could be what a paste not yet handled gets.
copy_field() {
    if [ -z "$clip_pid" ] || ! kill -0 "$clip_pid" 2>/dev/null; then
        clipboard_set "(nothing copied $RANDOM)"
    fi
    xdotool key ctrl+a ctrl+c "$1"
    wait_for 20 sh -c "! kill -0 $clip_pid" || fail "no field copied its text (${2:-})"
}

# Fails unless the focused field holds exactly TEXT.
expect_field() {
    copy_field "$2" "$1"
    clipboard_holds "$1" || fail "the field holds '$(xclip -o -selection clipboard 2>&1)', not '$1'"
}

# Message boxes are captioned with the program's name alone.
boxes() { xdotool search --onlyvisible --name '^Brolteck/Memo$' 2>/dev/null || true; }

# Waits for a box other than the last one answered, presses KEY on it and
# waits until it is gone; sets box to its window (for a screenshot, SHOT: a
# PNG file to take of it before the key).
last_box=""
answer_box() {
    wait_for 20 sh -c "xdotool search --onlyvisible --name '^Brolteck/Memo\$' | grep -vx '${last_box:-none}'" ||
        fail "no box came up (answered so far: ${answered:-none})"
    box=$(boxes | grep -vx "${last_box:-none}" | head -n1)
    xdotool windowfocus --sync "$box"
    if [ -n "${2:-}" ]; then
        import -window root "$2"
    fi
    xdotool key --clearmodifiers "$1"
    wait_for 20 sh -c "! xdotool search --onlyvisible --name '^Brolteck/Memo\$' | grep -qx $box" ||
        fail "the box stayed after $1"
    last_box=$box
    answered="${answered:-} $1"
}

# Quits the program ($pid) from its WINDOW with Alt+X and waits for its end,
# which must be a clean one.
quit_window() {
    xdotool windowfocus --sync "$1"
    xdotool key --clearmodifiers alt+x
    wait_for 20 sh -c "! kill -0 $pid" || fail "the program did not quit"
    wait "$pid" || fail "the program ended with status $?"
    pid=""
}
