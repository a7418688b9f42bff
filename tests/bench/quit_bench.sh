#!/usr/bin/env bash
# Quitting the window while a large memo book is being read, measured from
# outside as a user sees it: the release program is started on each book
# under a private Xvfb server; once its window shows (the book still being
# read), the script waits DELAY seconds, presses Ctrl+Q and times from the
# key to the process gone (reaped: its memory given back too). The same
# after the book was read and taken, and for a book of ten memos (the floor:
# the key's way to the window, a window and its settings file, no book to
# speak of). Each run starts with a fresh settings file, and checks that the
# quit wrote it. Prints the median and the largest of the runs; a book
# passes when its median is within LIMIT (default 0.05 s) of the floor's:
# all a book may add is the system taking its memory back.
#
#   bash tests/bench/quit_bench.sh [--reps N] [--delay S] [--limit S] [BOOK...]
#
# BOOK defaults to build/bench-data/book-1000000.txt (and book-3000000.txt
# when it is there); tests/bench/run-benchmarks.sh generates the first,
# gen_memobook --count 3000000 the second. The release build is made here.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

reps=5
delay=0.15
limit=0.05
books=()
while [ $# -gt 0 ]; do
    case "$1" in
        --reps) reps="$2"; shift 2 ;;
        --delay) delay="$2"; shift 2 ;;
        --limit) limit="$2"; shift 2 ;;
        -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
        -*) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
        *) books+=("$1"); shift ;;
    esac
done
if [ ${#books[@]} -eq 0 ]; then
    books=(build/bench-data/book-1000000.txt)
    [ -f build/bench-data/book-3000000.txt ] && books+=(build/bench-data/book-3000000.txt)
fi
for book in "${books[@]}"; do
    if [ ! -f "$book" ]; then
        echo "no book at $book: run tests/bench/run-benchmarks.sh first (it generates it)" >&2
        exit 2
    fi
done

cmake --preset release >/dev/null
cmake --build --preset release --target brolteck-memo >/dev/null

source "$root/tests/e2e/common.sh"
e2e_begin
require_tools Xvfb xdotool
start_xvfb
collation=ja_JP.UTF-8
cp build/release/app/brolteck-memo "$work/brolteck-memo"
printf 'a\n1\n\nb\n2\n\nc\n3\n\nd\n4\n\ne\n5\n\nf\n6\n\ng\n7\n\nh\n8\n\ni\n9\n\nj\n10\n\n' \
    >"$work/small.txt"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
largest() { sort -g | tail -n1; }

# One run: starts the program on BOOK, waits for its window (and, with
# "taken", for the book in its title), then DELAY, then Ctrl+Q; prints the
# seconds from the key to the process reaped.
quit_once() {
    local book=$1 when=$2 wid start end status
    rm -f "$work/brolteck-memo.ini"
    LC_ALL=$collation "$work/brolteck-memo" "$book" 2>"$work/run.log" &
    pid=$!
    local deadline=$((SECONDS + 60))
    until wid=$(xdotool search --onlyvisible --name 'Brolteck/Memo$' 2>/dev/null | head -n1) && [ -n "$wid" ]; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/run.log")"
        [ "$SECONDS" -lt "$deadline" ] || fail "no window within 60 s"
        sleep 0.01
    done
    if [ "$when" = taken ]; then
        local title
        title="$(basename "$book") - Brolteck/Memo"
        until [[ "$(xdotool getwindowname "$wid" 2>/dev/null)" == "$title" ]]; do
            [ "$SECONDS" -lt "$deadline" ] || fail "the book was not taken within 60 s"
            sleep 0.01
        done
    fi
    xdotool windowfocus --sync "$wid"
    sleep "$delay"
    if [ "$when" = reading ] && [[ "$(xdotool getwindowname "$wid" 2>/dev/null)" == *"$(basename "$book")"* ]]; then
        fail "the book was read within the delay: no read to quit during (try a smaller --delay)"
    fi
    start=$EPOCHREALTIME
    xdotool key --clearmodifiers ctrl+q
    status=0
    wait "$pid" || status=$?
    end=$EPOCHREALTIME
    pid=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/run.log")"
    grep -q '^\[' "$work/brolteck-memo.ini" 2>/dev/null || fail "the quit wrote no settings file"
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

echo "Quit (Ctrl+Q to the process reaped), $reps runs each, ${delay} s after the window showed"
echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
verdict=0
floor=""
measure() {
    local label=$1 book=$2 when=$3 times m x bound
    times=()
    for ((run = 1; run <= reps; run++)); do
        times+=("$(quit_once "$book" "$when")")
    done
    m=$(printf '%s\n' "${times[@]}" | median)
    x=$(printf '%s\n' "${times[@]}" | largest)
    if [ -z "$floor" ]; then
        floor=$m
        printf '%-40s median %6.3f s   max %6.3f s   (the floor)   [%s]\n' \
            "$label" "$m" "$x" "${times[*]}"
        return
    fi
    bound=$(awk -v f="$floor" -v l="$limit" 'BEGIN { printf "%.3f", f + l }')
    if awk -v m="$m" -v b="$bound" 'BEGIN { exit !(m <= b) }'; then
        printf '%-40s median %6.3f s   max %6.3f s   (limit %.3f s) PASS   [%s]\n' \
            "$label" "$m" "$x" "$bound" "${times[*]}"
    else
        printf '%-40s median %6.3f s   max %6.3f s   (limit %.3f s) FAIL   [%s]\n' \
            "$label" "$m" "$x" "$bound" "${times[*]}"
        verdict=1
    fi
}
measure "ten memos" "$work/small.txt" taken
for book in "${books[@]}"; do
    name=$(basename "$book")
    measure "$name, during the read" "$(realpath "$book")" reading
    measure "$name, read and shown" "$(realpath "$book")" taken
done
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $verdict
