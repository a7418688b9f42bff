#!/usr/bin/env bash
# brolteck-memo --help and --version: answered without a display, in the
# user's language where there is one (Qt's texts and ours); an unknown option
# is refused with a message instead of being opened as a file.
#
# Usage: command_line_test.sh PATH/TO/brolteck-memo VERSION
set -euo pipefail
program=$1 version=$2
# Started by its name, as from a shell: the usage line shows the name typed.
PATH="$(cd "$(dirname "$program")" && pwd):$PATH"
program=$(basename "$program")
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail() {
    echo "FAILED: $*"
    exit 1
}

# Runs the program without any display under locale $1; sets out and status.
run() {
    local locale=$1
    shift
    status=0
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LANGUAGE LC_ALL="$locale" \
        "$program" "$@" 2>&1) || status=$?
}

expect() {
    local text
    for text in "$@"; do
        grep -qF -- "$text" <<<"$out" || fail "no '$text' in:"$'\n'"$out"
    done
}

run C.UTF-8 --version
[ $status -eq 0 ] || fail "--version ended with status $status: $out"
[ "$out" = "brolteck-memo $version" ] || fail "--version printed '$out'"

# Table: locale, then texts the help must hold.
while IFS='|' read -r locale texts; do
    for option in --help -h; do
        run "$locale" "$option"
        [ $status -eq 0 ] || fail "$option under $locale ended with status $status: $out"
        IFS=';' read -ra wanted <<<"$texts"
        expect "${wanted[@]}"
    done
done <<'TABLE'
C.UTF-8|Usage: brolteck-memo [options] [file...];--version;Displays version information.;memo book to open;./-name
en_GB.UTF-8|Usage: brolteck-memo [options] [file...];Displays help on commandline options.
ja_JP.UTF-8|使い方: brolteck-memo [オプション] [file...];コマンドライン オプションのヘルプを表示する。;バージョン情報を表示する。;開くメモファイル
de_DE.UTF-8|Aufruf: brolteck-memo;memo book to open
TABLE

# An unknown option: a message in the user's language and status 1, before
# any window.
status=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
    "$program" --no-such-option 2>&1) || status=$?
[ $status -eq 1 ] || fail "an unknown option ended with status $status: $out"
expect "Unknown option 'no-such-option'"

# Help after "--" is a file name, so without a display the program says that
# it needs one instead of printing help.
run C.UTF-8 -- --help
[ $status -eq 1 ] || fail "'-- --help' without a display ended with status $status"
expect "xvfb-run"
echo "help, version and options as expected"
