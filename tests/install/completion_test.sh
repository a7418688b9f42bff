#!/usr/bin/env bash
# bash completion of bmemo, in a plain bash: options and commands, then the
# memo book's file name, then headwords read from that book. Its table of
# commands must name the commands and argument counts of bmemo's usage.
#
# Usage: completion_test.sh PATH/TO/bmemo COMPLETION-FILE
set -euo pipefail
bmemo=$1 completion=$(realpath "$2")
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export LC_ALL=C.UTF-8
export PATH="$(cd "$(dirname "$bmemo")" && pwd):$PATH"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0

# The commands and argument counts in the usage text bmemo prints on a
# command line that does not fit (options such as [--name PATH],
# [--encoding utf-8|cp932] and [--loose] [--romaji] aside), against the completion's table.
usage=$({ bmemo 2>&1 >/dev/null || true; } | sed -n 's/^  bmemo \[--raw\] //p' |
    sed -E 's/ \[--[a-z-]+( [^]]+)?\]//g' | awk '{ print $1 ":" NF - 1 }')
table=$(bash --norc --noprofile -c 'source "$1"
    for entry in "${_bmemo_commands[@]}"; do
        kinds=${entry#*:}
        echo "${entry%%:*}:${#kinds}"
    done' _ "$completion")
if [ -z "$usage" ] || [ "$usage" != "$table" ]; then
    echo "FAILED: the completion's commands differ from bmemo's usage:"
    diff <(echo "$usage") <(echo "$table") || true
    status=1
fi

# The book: headwords in collation order, one with a blank.
printf 'x\n' | bmemo set memo.txt りんご
printf 'x\n' | bmemo set memo.txt 'red apple'
printf 'x\n' | bmemo set memo.txt apple
touch other.txt output.txt
mkdir notes

# Completes the command line given as words (the last is being typed) and
# prints the candidates sorted, on one line.
complete_words() {
    bash --norc --noprofile -c 'source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _bmemo
        printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@" | sort | paste -sd' '
}

while IFS='|' read -r line expected; do
    read -ra words <<<"$line"
    # An empty last word: the cursor after a blank.
    [[ $line == *' ' ]] && words+=("")
    got=$(complete_words "${words[@]}")
    if [ "$got" != "$expected" ]; then
        echo "FAILED: '$line' completes to '$got', expected '$expected'"
        status=1
    fi
done <<'TABLE'
bmemo |check delete export find import list merge resave set set-template show template
bmemo se|set set-template
bmemo -|-- --help --loose --name --raw --romaji --version
bmemo --raw sh|show
bmemo list |memo.bak memo.txt notes other.txt output.txt
bmemo show o|other.txt output.txt
bmemo show memo.txt |apple red\ apple りんご
bmemo delete memo.txt り|りんご
bmemo -- set memo.txt a|apple
bmemo show missing.txt |
bmemo find memo.txt |
bmemo find --r|--romaji
bmemo find --l|--loose
bmemo find --romaji o|other.txt output.txt
bmemo find --romaji memo.txt |
bmemo resave memo.txt ou|output.txt
bmemo resave memo.txt output.txt |
bmemo set-template memo.txt |
bmemo merge memo.txt other.txt ou|output.txt
bmemo merge --n|--name
bmemo merge --name |memo.bak memo.txt notes other.txt output.txt
bmemo merge --name memo.txt memo.txt other.txt ou|output.txt
bmemo merge --name memo.txt memo.txt memo.txt other.txt ou|output.txt
bmemo merge --name memo.txt memo.txt memo.txt other.txt output.txt |
bmemo set --encoding |cp932 utf-8
bmemo set --encoding utf-8 memo.txt |apple red\ apple りんご
bmemo export --f|--format
bmemo export --format |csv html json markdown tsv
bmemo import --format |csv json tsv
bmemo import --|--encoding --format
bmemo export --format csv memo.txt ou|output.txt
bmemo import memo.txt ou|output.txt
TABLE
[ $status -eq 0 ] && echo "completion as expected"
exit $status
