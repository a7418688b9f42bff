#!/usr/bin/env bash
# The window's start on a large memo book, measured from outside as a user
# sees it: the release program is started on the book under a private Xvfb
# server, and the script polls the X server for
#   shown  - the window is mapped (xdotool finds it visible), at first with
#            an empty list while the book is read;
#   taken  - its title names the book: the book was read and taken;
#   drawn  - a screenshot of the list's area shows rows (dark pixels where
#            the empty list is plain white).
# Times are from the launch of the process; `drawn` is when the screenshot
# that first showed rows had been taken, so it includes the time of taking
# it (printed as the screenshot's cost). Each run starts with a fresh
# settings file (the designed placement). Prints the median of the runs and
# checks the target: the list drawn within 1.0 s for the 1,000,000-memo book.
# The floor comes first: a bare Qt window (tests/bench/bare_window.cpp)
# shown, and the program on a book of ten memos shown and taken; the large
# book's times are printed as ratios to the bare window's too.
#
#   bash tests/bench/start_bench.sh [--reps N] [BOOK]
#
# BOOK defaults to build/bench-data/book-1000000.txt, which
# tests/bench/run-benchmarks.sh generates. The release build is made here.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

reps=5
book=build/bench-data/book-1000000.txt
limit=1.0
while [ $# -gt 0 ]; do
    case "$1" in
        --reps) reps="$2"; shift 2 ;;
        -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
        -*) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
        *) book="$1"; shift ;;
    esac
done
if [ ! -f "$book" ]; then
    echo "no book at $book: run tests/bench/run-benchmarks.sh first (it generates it)" >&2
    exit 2
fi
book=$(realpath "$book")

cmake --preset release >/dev/null
cmake --build --preset release --target brolteck-memo bare_window >/dev/null

source "$root/tests/e2e/common.sh"
e2e_begin
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
require_tools Xvfb xdotool import convert
start_xvfb
# The program collates in Japanese, as run-benchmarks.sh generates the book
# (the core reads the collation locale from LC_ALL; the C library need not
# have it).
collation=ja_JP.UTF-8

# The program keeps its settings beside itself: a copy in the work folder.
cp build/release/app/brolteck-memo "$work/brolteck-memo"
name=$(basename "$book")
title="$name - Brolteck/Memo"

since() { awk -v s="$1" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.3f", e - s }'; }

# The darkest grey in the middle of the list (0 black, 1 white): the
# designed list is 136 pixels wide below the menu and the tool bar.
list_min() {
    import -window "$1" -crop 90x80+16+70 +repage -colorspace gray -format '%[fx:minima]' info: 2>/dev/null
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# The id of the first visible window of NAME (a regular expression), once
# there is one; fails when process PID ends or at DEADLINE ($SECONDS).
await_window() {
    local name="$1" pid="$2" deadline="$3" wid
    until wid=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n1) && [ -n "$wid" ]; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/run.log")"
        [ "$SECONDS" -lt "$deadline" ] || fail "no window of $name within 30 s"
        sleep 0.005
    done
    echo "$wid"
}
# Returns once window WID has the title TITLE; fails at DEADLINE.
await_title() {
    local wid="$1" title="$2" deadline="$3"
    until [[ "$(xdotool getwindowname "$wid" 2>/dev/null)" == "$title" ]]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "no title \"$title\" within 30 s"
        sleep 0.005
    done
}

# The floor: from the launch to a window of NAME visible, then to its title
# being TITLE (when given); prints "shown taken" in seconds.
window_times() {
    local name="$1" want="$2" start pid wid shown taken deadline
    shift 2
    start=$EPOCHREALTIME
    "$@" 2>"$work/run.log" &
    pid=$!
    deadline=$((SECONDS + 30))
    wid=$(await_window "$name" "$pid" "$deadline")
    shown=$(since "$start")
    taken=$shown
    if [ -n "$want" ]; then
        await_title "$wid" "$want" "$deadline"
        taken=$(since "$start")
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$shown $taken"
}
small="$work/small.txt"
for ((i = 1; i <= 10; i++)); do printf 'memo%02d\r\nline one\r\nline two\r\n\r\n' "$i"; done >"$small"
: >"$work/floor"
for ((run = 1; run <= reps; run++)); do
    bare=$(window_times '^bare window$' "" "$root/build/release/tests/bench/bare_window")
    rm -f "$work/brolteck-memo.ini"
    ours=$(LC_ALL=$collation window_times 'Brolteck/Memo$' "small.txt - Brolteck/Memo" \
        "$work/brolteck-memo" "$small")
    echo "${bare%% *} $ours" >>"$work/floor"
done
bare_s=$(awk '{ print $1 }' "$work/floor" | median)
small_shown=$(awk '{ print $2 }' "$work/floor" | median)
small_taken=$(awk '{ print $3 }' "$work/floor" | median)
echo "Floor, medians of $reps runs (seconds from the launch):"
printf '  %-34s %8s\n' "a bare Qt window shown" "$bare_s"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
printf '  %-34s %8s  %s the bare window\n' "ten memos: window shown" "$small_shown" \
    "$(ratio "$small_shown" "$bare_s")"
printf '  %-34s %8s  %s the bare window\n' "ten memos: book taken" "$small_taken" \
    "$(ratio "$small_taken" "$bare_s")"
echo

echo "Start of the window on $name ($(stat -c %s "$book") bytes), $reps runs"
printf '%-4s %8s %8s %8s %10s\n' run shown taken drawn screenshot
: >"$work/times"
for ((run = 1; run <= reps; run++)); do
    rm -f "$work/brolteck-memo.ini"
    start=$EPOCHREALTIME
    LC_ALL=$collation "$work/brolteck-memo" "$book" 2>"$work/run.log" &
    pid=$!
    deadline=$((SECONDS + 30))
    wid=$(await_window 'Brolteck/Memo$' "$pid" "$deadline")
    shown=$(since "$start")
    await_title "$wid" "$title" "$deadline"
    taken=$(since "$start")
    while :; do
        before=$EPOCHREALTIME
        darkest=$(list_min "$wid")
        if awk -v m="${darkest:-1}" 'BEGIN { exit !(m < 0.5) }'; then
            break
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "no rows drawn within 30 s"
    done
    drawn=$(since "$start")
    shot=$(since "$before")
    printf '%-4s %8s %8s %8s %10s\n' "$run" "$shown" "$taken" "$drawn" "$shot"
    echo "$shown $taken $drawn" >>"$work/times"
    if [ "$run" -eq 1 ]; then
        import -window root /tmp/start-bench-drawn.png
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""
done
shown=$(awk '{ print $1 }' "$work/times" | median)
taken=$(awk '{ print $2 }' "$work/times" | median)
drawn=$(awk '{ print $3 }' "$work/times" | median)
printf '%-4s %8s %8s %8s\n' median "$shown" "$taken" "$drawn"
printf '%-4s %8s %8s %8s  (to the bare window shown)\n' ratio "$(ratio "$shown" "$bare_s")" \
    "$(ratio "$taken" "$bare_s")" "$(ratio "$drawn" "$bare_s")"
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "(the screen of the first run, list drawn: /tmp/start-bench-drawn.png)"
if awk -v d="$drawn" -v l="$limit" 'BEGIN { exit !(d <= l) }'; then
    echo "start to list drawn: median $drawn s <= $limit s: PASS"
else
    echo "start to list drawn: median $drawn s > $limit s: FAIL"
    exit 1
fi
