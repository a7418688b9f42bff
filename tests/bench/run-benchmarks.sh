#!/usr/bin/env bash
# Benchmarks of the memo book core on realistic memo books of 10,000, 100,000
# and 1,000,000 memos, beside floors measured in the same run on the same
# files: `wc -l` for reading, `grep -F -c` for searching, `cp` for saving;
# the export to CSV against the load of the same book. The load against the
# decoding floor, `iconv -f CP932 -t UTF-8` of the same file run back to back
# with it: `bmemo check` (the whole process) and the load in the process,
# each for the book in collation order and shuffled, and the time per memo
# of the larger books against that of 100,000 memos (linear within 10%);
# `bmemo resave` against `cp` and `sync` of the file. A book of 3,000,000
# memos is read when asked for (--sizes "100000 1000000 3000000").
# Prints the median of several runs and the peak memory, and checks the
# targets on the 1,000,000-memo book, the window's start on it included
# (tests/bench/start_bench.sh). Two books made to be hard to search
# come too: one memo whose content is a 200 KB line of "ぁ" (82 9F), and 100
# such memos, searched for the bytes 9F 82, which stand at every other byte
# of those lines, always across two characters. Loose searches (kana, width
# and case aside) are timed beside the exact search of the same text. On the
# largest book, the search in romaji too: the dictionary's load, a pattern
# once it is loaded, and whole-book searches beside the exact search of the
# same text.
#
#   bash tests/bench/run-benchmarks.sh [--reps N] [--sizes "10000 100000"]
#                                      [--regenerate] [--model-steps N]
#
# --model-steps N also runs the document model test for N steps in the test
# build (a longer run than CI's). The books are generated once into
# build/bench-data from the words of the SKK dictionary (Debian's skkdic,
# installed here when missing) and are not part of the repository.
set -euo pipefail
cd "$(dirname "$0")/../.."

reps=5
sizes="10000 100000 1000000"
regenerate=0
model_steps=""
while [ $# -gt 0 ]; do
    case "$1" in
        --reps) reps="$2"; shift 2 ;;
        --sizes) sizes="$2"; shift 2 ;;
        --regenerate) regenerate=1; shift ;;
        --model-steps) model_steps="$2"; shift 2 ;;
        -h|--help) sed -n '2,28p' "$0"; exit 0 ;;
        *) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
    esac
done

# Numbers and tools in the C locale; the memo book core collates in Japanese,
# as for its users (it reads the collation locale from LC_ALL).
export LC_ALL=C
collation=ja_JP.UTF-8
big=1000000
data=build/bench-data
bench=build/release/tests/bench/memo_bench
gen=build/release/tests/bench/gen_memobook
bmemo=build/release/tools/bmemo/bmemo
dict=/usr/share/skk/SKK-JISYO.L
present="ペルセウス座流星群の観測記録"  # planted in five memos of each book
absent="該当なしＱＸＺ"
short=("1:の" "2:登録" "3:同音：")  # searches of 1, 2 and 3 characters, as typed
# Loose searches (kana, width and case aside), each against the exact search
# of the same text: kana, kanji, a long text, none found, ASCII.
loose=("の:の" "かな:ペルセウス" "kanji:登録" "5-hits:$present" "no-hit:$absent" "ascii:TODO"
       "ascii-long:example.com")

bash scripts/install-deps.sh
if [ ! -f "$dict" ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q \
        --no-install-recommends skkdic
fi
cmake --preset release >/dev/null
cmake --build --preset release --target gen_memobook memo_bench bmemo

mkdir -p "$data"
# From 100,000 memos on, the book in the order it was generated in comes too.
for n in $sizes; do
    book="$data/book-$n.txt"
    if [ "$regenerate" = 1 ] || [ ! -f "$book" ] || { [ "$n" -ge 100000 ] && [ ! -f "$data/shuffled-$n.txt" ]; }; then
        extra=()
        [ "$n" -ge 100000 ] && extra=(--shuffled "$data/shuffled-$n.txt")
        LC_ALL=$collation "$gen" --dict "$dict" --count "$n" --out "$book" --plant "$present" "${extra[@]}"
    fi
done

present_sj=$(printf '%s' "$present" | iconv -f UTF-8 -t CP932)
absent_sj=$(printf '%s' "$absent" | iconv -f UTF-8 -t CP932)

# The books hard to search: lines of "ぁ", searched for 9F 82 (a character of
# its own, 蕪 in UTF-8 as memo_bench takes it).
crossing=$(printf '\x9f\x82' | iconv -f CP932 -t UTF-8)
crossing_sj=$(printf '\x9f\x82')
for lines in 1 100; do
    book="$data/crossing-$lines.txt"
    if [ "$regenerate" = 1 ] || [ ! -f "$book" ]; then
        line=$(printf '\x82\x9f%.0s' $(seq 100000))
        for ((i = 0; i < lines; i++)); do
            printf 'line%d\r\n%s\r\n\r\n' "$i" "$line"
        done > "$book"
    fi
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# Median wall time of a command run $reps times; its output goes to a file.
floor_time() {
    local out="$data/floor.out" i start end
    for ((i = 0; i < reps; i++)); do
        start=$EPOCHREALTIME
        "$@" > "$out"
        end=$EPOCHREALTIME
        awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
    done | median
}

# memo_bench prints: measure, median wall s, peak kB, median CPU s, note.
# Runs of one load each go in their own process, so the peak is the load's.
load_runs() {
    local i
    for ((i = 0; i < reps; i++)); do
        LC_ALL=$collation "$bench" load "$1"
    done > "$data/load.out"
    printf 'load %s %s %s\n' "$(awk '{ print $2 }' "$data/load.out" | median)" \
        "$(awk '{ print $3 }' "$data/load.out" | median)" \
        "$(awk '{ print $4 }' "$data/load.out" | median)"
}
run_bench() { LC_ALL=$collation "$bench" "$@"; }

failures=0
checked=0
row() {  # book, measure, line from memo_bench, floor name, floor s, limit ratio or "", limit s or ""
    local book="$1" what="$2" line="$3" floor_name="$4" floor="$5" ratio_limit="$6" abs_limit="$7"
    local wall peak cpu verdict="" target="" ratio="-"
    read -r _ wall peak cpu _ <<< "$line"
    if [ -n "$floor" ]; then
        ratio=$(awk -v a="$wall" -v b="$floor" 'BEGIN { printf "%.2fx", a / b }')
    fi
    if [ -n "$ratio_limit" ]; then
        target="<= ${ratio_limit}x $floor_name"
        verdict=$(awk -v a="$wall" -v b="$floor" -v l="$ratio_limit" 'BEGIN { print (a <= l * b ? "PASS" : "FAIL") }')
    elif [ -n "$abs_limit" ]; then
        target="<= $abs_limit s"
        verdict=$(awk -v a="$wall" -v l="$abs_limit" 'BEGIN { print (a <= l ? "PASS" : "FAIL") }')
    fi
    [ -n "$verdict" ] && checked=$((checked + 1))
    [ "$verdict" = FAIL ] && failures=$((failures + 1))
    printf '%-10s %-16s %10.6f %9.6f %8.1f  %-13s %9s %7s  %-16s %s\n' "$book" "$what" "$wall" "$cpu" \
        "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "${floor_name:--}" \
        "$( [ -n "$floor" ] && printf '%.4f' "$floor" || echo -)" "$ratio" "${target:--}" "$verdict"
}
memory_row() {  # book, peak kB of its load, file bytes
    local peak_mb size_mb times verdict="" target=""
    peak_mb=$(awk -v k="$2" 'BEGIN { printf "%.1f", k / 1024 }')
    size_mb=$(awk -v b="$3" 'BEGIN { printf "%.1f", b / 1048576 }')
    times=$(awk -v k="$2" -v b="$3" 'BEGIN { printf "%.2fx", k * 1024 / b }')
    if [ "$4" = check ]; then
        target="<= 2x file"
        verdict=$(awk -v k="$2" -v b="$3" 'BEGIN { print (k * 1024 <= 2 * b ? "PASS" : "FAIL") }')
        checked=$((checked + 1))
        [ "$verdict" = FAIL ] && failures=$((failures + 1))
    fi
    printf '%-10s %-16s %10s %9s %8s  %-13s %9s %7s  %-16s %s\n' "$1" "load peak memory" "-" "-" \
        "$peak_mb" "file MB" "$size_mb" "$times" "${target:--}" "$verdict"
}

echo
echo "Medians of $reps runs (commands: of 51). Times in seconds, memory in MB (peak"
echo "resident size of the process). CPU counts both threads of a load; wall time far"
echo "above CPU time means the machine was busy with other work."
echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '%-10s %-16s %10s %9s %8s  %-13s %9s %7s  %-16s %s\n' book measure wall cpu "peak MB" floor "floor s" ratio target result
for n in $sizes; do
    book="$data/book-$n.txt"
    label="$n"
    size=$(stat -c %s "$book")
    check=""
    [ "$n" = "$big" ] && check=yes

    wc_s=$(floor_time wc -l "$book")
    grep_present_s=$(floor_time grep -F -c "$present_sj" "$book")
    grep_absent_s=$(floor_time grep -F -c "$absent_sj" "$book")
    cp_s=$(floor_time cp "$book" "$data/cp-floor.txt")

    load=$(load_runs "$book")
    row "$label" load "$load" "wc -l" "$wc_s" "" "${check:+0.5}"
    memory_row "$label" "$(awk '{ print $3 }' <<< "$load")" "$size" "${check:+check}"
    row "$label" save "$(run_bench save "$book" "$data/saved.txt" --reps "$reps")" cp "$cp_s" "${check:+3}" ""
    cmp -s "$book" "$data/saved.txt" || { echo "save did not reproduce $book" >&2; failures=$((failures + 1)); }
    # Export to CSV against the load of the same book.
    row "$label" "export csv" "$(run_bench export "$book" "$data/exported.csv" --reps "$reps")" load \
        "$(awk '{ print $2 }' <<< "$load")" "${check:+3}" ""
    line=$(run_bench find "$book" "$present" --reps "$reps")
    row "$label" "find (5 hits)" "$line" grep "$grep_present_s" "${check:+2}" ""
    line=$(run_bench find "$book" "$absent" --reps "$reps")
    row "$label" "find (no hit)" "$line" grep "$grep_absent_s" "${check:+2}" ""

    if [ "$n" = "$big" ]; then
        shuffled="$data/shuffled-$n.txt"
        load=$(load_runs "$shuffled")
        row "unsorted" load "$load" "wc -l" "$(floor_time wc -l "$shuffled")" "" 0.7
        memory_row "unsorted" "$(awk '{ print $3 }' <<< "$load")" "$(stat -c %s "$shuffled")" check

        while read -r line; do
            row "$label" "$(awk '{ print $1 }' <<< "$line")" "$line" "" "" "" 0.001
        done < <(run_bench commands "$book" --reps 51)

        cp "$book" "$data/docsave.txt"
        row "$label" "doc save+backup" "$(run_bench docsave "$data/docsave.txt" --reps "$reps")" cp "$cp_s" 3 ""

        # A shared book: the look before a save when nothing changed, and a
        # merge of 100 changed memos on each side (the merge itself has the
        # target; the whole merged save reads and writes the book besides).
        row "$label" "check-before-save" "$(run_bench check "$book" --reps 101)" "" "" "" 0.005
        cp "$book" "$data/merge.txt"
        while read -r line; do
            what=$(awk '{ print $1 }' <<< "$line")
            limit=""
            [ "$what" = merge-100+100 ] && limit=1
            row "$label" "$what" "$line" "" "" "" "$limit"
        done < <(run_bench merge "$data/merge.txt" --reps "$reps")

        # As a window searches while the user types: a snapshot of the store,
        # then the search on it (positions, no headword copies).
        for entry in "${short[@]}"; do
            chars=${entry%%:*}
            text=${entry#*:}
            text_sj=$(printf '%s' "$text" | iconv -f UTF-8 -t CP932)
            grep_s=$(floor_time grep -F -c "$text_sj" "$book")
            {
                read -r snapshot_line
                read -r search_line
            } < <(run_bench search "$book" "$text" --reps "$reps")
            row "$label" "snapshot" "$snapshot_line" "" "" "" ""
            row "$label" "search $chars char" "$search_line" grep "$grep_s" 2 ""
        done
        for entry in "${loose[@]}"; do
            name=${entry%%:*}
            text=${entry#*:}
            exact_line=$(run_bench search "$book" "$text" --reps "$reps" | tail -n 1)
            loose_line=$(run_bench search "$book" "$text" --reps "$reps" --loose | tail -n 1)
            read -r _ exact_s _ <<< "$exact_line"
            row "$label" "loose $name" "$loose_line" exact "$exact_s" 2 ""
        done

        # The same book in UTF-8 (half as many bytes again for its Japanese
        # text): its load and its searches beside the Shift-JIS book's, each
        # pair measured back to back.
        utf8="$data/utf8-$n.txt"
        [ -f "$utf8" ] || iconv -f CP932 -t UTF-8 "$book" > "$utf8"
        read -r _ sj_load_s _ <<< "$(load_runs "$book")"
        row "utf-8" load "$(load_runs "$utf8")" "Shift_JIS" "$sj_load_s" 1.2 ""
        for entry in "の:の" "5-hits:$present" "no-hit:$absent" "ascii:TODO"; do
            name=${entry%%:*}
            text=${entry#*:}
            sj_line=$(run_bench search "$book" "$text" --reps "$reps" | tail -n 1)
            u8_line=$(run_bench search "$utf8" "$text" --reps "$reps" | tail -n 1)
            read -r _ sj_s _ <<< "$sj_line"
            row "utf-8" "search $name" "$u8_line" "Shift_JIS" "$sj_s" 1.2 ""
        done

        # The search in romaji (the dictionary of cmigemo-common): a
        # searcher for a text typed, once the dictionary is loaded and its
        # single letters prepared, has a target; a pattern made the first
        # time is reported (a single "c" is the slowest); the searches of the
        # book stand beside the exact search of their text.
        if [ -f /usr/share/cmigemo/utf-8/migemo-dict ]; then
            while read -r line; do
                what=$(awk '{ print $1 }' <<< "$line")
                limit=""
                [[ $what == searcher-* ]] && limit=0.05
                row "$label" "$what" "$line" "" "" "" "$limit"
            done < <(run_bench romaji - kensaku ringo a c --reps 21)
            for text in kensaku ringo ke; do
                {
                    read -r romaji_line
                    read -r exact_line
                } < <(run_bench romaji-search "$book" "$text" --reps "$reps")
                row "$label" "romaji $text" "$romaji_line" "exact search" \
                    "$(awk '{ print $2 }' <<< "$exact_line")" "" ""
            done
        else
            echo "search in romaji: skipped (no dictionary: the package cmigemo-common)"
        fi
    fi
done

# The load at the floor: each run decodes the file with iconv, then checks it
# with bmemo (a whole process: start, load, count, exit), then loads it in
# memo_bench, back to back, so that the three meet the same load of the
# machine; then it loads each smaller book given after the file three times,
# for the time per memo (the median of three: a short load is the more easily
# held up by other work). Prints per run: iconv s, check s, load wall s, peak
# kB, CPU s, and the smaller books' load wall s.
floor_runs() {
    local file="$1" i start mid end line smaller
    shift
    for ((i = 0; i < reps; i++)); do
        start=$EPOCHREALTIME
        iconv -f CP932 -t UTF-8 "$file" > /dev/null
        mid=$EPOCHREALTIME
        LC_ALL=$collation "$bmemo" check "$file" > /dev/null
        end=$EPOCHREALTIME
        line=$(LC_ALL=$collation "$bench" load "$file")
        for smaller in "$@"; do
            line+=" $(for _ in 1 2 3; do LC_ALL=$collation "$bench" load "$smaller"; done |
                awk '{ print $2 }' | median)"
        done
        awk -v s="$start" -v m="$mid" -v e="$end" -v l="$line" 'BEGIN {
            n = split(l, f, " "); printf "%.6f %.6f %s %s %s", m - s, e - m, f[2], f[3], f[4]
            for (k = 6; k <= n; ++k) printf " %s", f[k]; printf "\n" }'
    done
}
# A row whose ratio was worked out by the caller: book, measure, wall s, CPU s
# or "-", peak kB or "-", floor name, floor s, ratio, limit ratio or "".
ratio_row() {
    local book="$1" what="$2" wall="$3" cpu="$4" peak="$5" floor_name="$6" floor="$7" ratio="$8" limit="$9"
    local verdict="" target="-"
    if [ -n "$limit" ]; then
        target="<= ${limit}x $floor_name"
        verdict=$(awk -v r="$ratio" -v l="$limit" 'BEGIN { print (r <= l ? "PASS" : "FAIL") }')
        checked=$((checked + 1))
        [ "$verdict" = FAIL ] && failures=$((failures + 1))
    fi
    [ "$peak" != - ] && peak=$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')
    [ "$floor" != - ] && floor=$(printf '%.4f' "$floor")
    [ "$ratio" != - ] && ratio=$(awk -v r="$ratio" 'BEGIN { printf "%.2fx", r }')
    printf '%-10s %-16s %10.6f %9s %8s  %-13s %9s %7s  %-16s %s\n' "$book" "$what" "$wall" "$cpu" \
        "$peak" "${floor_name:--}" "$floor" "$ratio" "$target" "$verdict"
}
# 100000 -> 100k, 3000000 -> 3M.
short_count() {
    if [ $(($1 % 1000000)) -eq 0 ]; then echo "$(($1 / 1000000))M"; else echo "$(($1 / 1000))k"; fi
}

echo
echo "Load at the floor (iconv -f CP932 -t UTF-8 of the same file, back to back;"
echo "ratio: the median of the runs' ratios). Load average: $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A order_label=([sorted]="" [shuffled]=unsort)
for n in $sizes; do
    [ "$n" -ge 100000 ] || continue
    for order in sorted shuffled; do
        prefix=book
        [ "$order" = shuffled ] && prefix=shuffled
        file="$data/$prefix-$n.txt"
        label="${order_label[$order]}$(short_count "$n")"
        limit=""
        if [ "$n" -ge "$big" ]; then
            limit=2.0
            [ "$order" = shuffled ] && limit=2.7
        fi
        # The time per memo against that of 100,000 memos (and, for the
        # record, of 1,000,000: books from there on have longer headwords),
        # each smaller book loaded in the same run.
        smaller=()
        smaller_files=()
        for m in 100000 "$big"; do
            if [ "$m" -lt "$n" ] && [[ " $sizes " == *" $m "* ]]; then
                smaller+=("$m")
                smaller_files+=("$data/$prefix-$m.txt")
            fi
        done
        floor_runs "$file" "${smaller_files[@]}" > "$data/floor-runs.out"
        iconv_s=$(awk '{ print $1 }' "$data/floor-runs.out" | median)
        ratio_row "$label" "iconv" "$iconv_s" - - "" - - ""
        ratio_row "$label" "bmemo check" "$(awk '{ print $2 }' "$data/floor-runs.out" | median)" - - \
            iconv "$iconv_s" "$(awk '{ print $2 / $1 }' "$data/floor-runs.out" | median)" "$limit"
        ratio_row "$label" "load" "$(awk '{ print $3 }' "$data/floor-runs.out" | median)" \
            "$(awk '{ print $5 }' "$data/floor-runs.out" | median)" \
            "$(awk '{ print $4 }' "$data/floor-runs.out" | median)" iconv "$iconv_s" \
            "$(awk '{ print $3 / $1 }' "$data/floor-runs.out" | median)" "$limit"
        for k in "${!smaller[@]}"; do
            m=${smaller[$k]}
            column=$((6 + k))
            limit=""
            [ "$m" = 100000 ] && limit=1.1
            ratio_row "$label" "load per memo" "$(awk '{ print $3 }' "$data/floor-runs.out" | median)" - - \
                "$(short_count "$m") rate" \
                "$(awk -v c="$column" -v n="$n" -v m="$m" '{ print $c * n / m }' "$data/floor-runs.out" | median)" \
                "$(awk -v c="$column" -v n="$n" -v m="$m" '{ print ($3 / n) / ($c / m) }' "$data/floor-runs.out" |
                    median)" "$limit"
        done
    done
done

# Saving the largest book, each run back to back: cp and sync of the file
# (the floor), the save in the process (memo_bench, which loads first, apart
# from the time; the median of three saves), and bmemo resave (a whole
# process, which loads the book before it saves).
if [[ " $sizes " == *" $big "* ]]; then
    book="$data/book-$big.txt"
    label=$(short_count "$big")
    for ((i = 0; i < reps; i++)); do
        rm -f "$data/resaved.txt" "$data/cp-sync.txt"
        start=$EPOCHREALTIME
        cp "$book" "$data/cp-sync.txt"
        sync "$data/cp-sync.txt"
        end=$EPOCHREALTIME
        line=$(run_bench save "$book" "$data/saved.txt" --reps 3)
        mid=$EPOCHREALTIME
        LC_ALL=$collation "$bmemo" resave "$book" "$data/resaved.txt"
        awk -v s="$start" -v e="$end" -v m="$mid" -v r="$EPOCHREALTIME" -v l="$line" \
            'BEGIN { split(l, f, " "); printf "%.6f %s %s %.6f\n", e - s, f[2], f[4], r - m }'
    done > "$data/floor-runs.out"
    cmp -s "$book" "$data/resaved.txt" || { echo "bmemo resave did not reproduce $book" >&2; failures=$((failures + 1)); }
    sync_s=$(awk '{ print $1 }' "$data/floor-runs.out" | median)
    ratio_row "$label" "cp+sync" "$sync_s" - - "" - - ""
    ratio_row "$label" "save" "$(awk '{ print $2 }' "$data/floor-runs.out" | median)" \
        "$(awk '{ print $3 }' "$data/floor-runs.out" | median)" - "cp+sync" "$sync_s" \
        "$(awk '{ print $2 / $1 }' "$data/floor-runs.out" | median)" ""
    ratio_row "$label" "bmemo resave" "$(awk '{ print $4 }' "$data/floor-runs.out" | median)" - - \
        "cp+sync" "$sync_s" "$(awk '{ print $4 / $1 }' "$data/floor-runs.out" | median)" ""
    rm -f "$data/resaved.txt" "$data/cp-sync.txt" "$data/floor-runs.out"
fi

for lines in 1 100; do
    book="$data/crossing-$lines.txt"
    grep_s=$(floor_time grep -F -c "$crossing_sj" "$book")
    row "crossing$lines" "find (no hit)" "$(run_bench find "$book" "$crossing" --reps "$reps")" grep "$grep_s" 2 ""
done

# The window's start on the largest book, measured from outside under Xvfb.
if [[ " $sizes " == *" $big "* ]]; then
    echo
    if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null; then
        checked=$((checked + 1))
        bash tests/bench/start_bench.sh --reps "$reps" "$data/book-$big.txt" ||
            failures=$((failures + 1))
    else
        echo "start of the window: skipped (needs Xvfb, xdotool and ImageMagick's import)"
    fi
fi
echo
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -f "$data/floor.out" "$data/load.out" "$data/cp-floor.txt" "$data/saved.txt" \
    "$data/exported.csv" "$data/docsave.txt" "$data/docsave.bak" "$data/merge.txt" "$data/merge.bak"

if [ -n "$model_steps" ]; then
    echo
    echo "Document model test, $model_steps steps (test build):"
    cmake --preset test >/dev/null
    cmake --build --preset test --target core_tests
    start=$EPOCHREALTIME
    MEMO_MODEL_STEPS="$model_steps" build/test/tests/core_tests --gtest_filter='DocModel.*' ||
        failures=$((failures + 1))
    awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "model test: %.1f s\n", e - s }'
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures target(s) missed"
    exit 1
fi
if [ "$checked" -eq 0 ]; then
    echo "No target checked: they apply to the $big-memo book"
else
    echo "All $checked targets met"
fi
