#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on a sample
# memo book (written on first use), or on the memo books given as arguments.
#
#   bash scripts/run.sh [--headless] [--dry-run] [--] [MEMO-BOOK...]
#
#   --headless  starts it under a virtual X server of its own (xvfb-run,
#               which is installed with the rest), for a machine without a
#               desktop session
#   --dry-run   installs, builds and starts nothing: prints the command that
#               would start the program
# Other arguments (after "--" also ones that begin with "-") are handed to
# the program.
set -euo pipefail
cd "$(dirname "$0")/.."

headless=0
dry_run=0
while [ $# -gt 0 ]; do
    case "$1" in
        --headless) headless=1 ;;
        --dry-run) dry_run=1 ;;
        --)
            shift
            break
            ;;
        *) break ;;
    esac
    shift
done

if [ $dry_run -eq 0 ]; then
    bash scripts/install-deps.sh
    cmake --preset release >/dev/null
    cmake --build --preset release --target brolteck-memo bmemo
fi

sample="${XDG_DATA_HOME:-$HOME/.local/share}/brolteck-memo/sample-memo.txt"
if [ ! -f "$sample" ]; then
    mkdir -p "$(dirname "$sample")"
    # Memo files are CP932 text; the sample is written in UTF-8 here.
    iconv -f UTF-8 -t CP932 > "$sample" <<'MEMO'
T>
件名:
メモ:

りんご
赤い果物。

カレー
火曜日に作る。

apple
red fruit

Banana
yellow

きつね
森の動物。

MEMO
    echo "Wrote the sample memo book $sample"
fi

command=(build/release/app/brolteck-memo)
if [ $headless -eq 1 ]; then
    command=(xvfb-run -a "${command[@]}")
elif [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: the memo book window needs a desktop session."
    echo "Without one, start it under a virtual X server:"
    echo "    bash scripts/run.sh --headless"
    if [ $dry_run -eq 0 ]; then
        echo "Headwords of $sample, in collation order:"
        build/release/tools/bmemo/bmemo list "$sample"
    fi
    exit 1
fi

if [ $# -eq 0 ]; then
    set -- "$sample"
fi
if [ $dry_run -eq 1 ]; then
    printf '%q ' "${command[@]}" "$@"
    echo
    exit 0
fi
exec "${command[@]}" "$@"
