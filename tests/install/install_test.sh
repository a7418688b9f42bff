#!/usr/bin/env bash
# cmake --install puts exactly the expected files under /usr (here into a
# staging folder): both programs, the desktop entry, icons and metainfo, the
# manual pages in English and Japanese, bash completion and the package's
# documents. The manual pages render without a warning and name no build
# folder; the English ones hold no Japanese, the Japanese ones are Japanese.
#
# Usage: install_test.sh BUILD-DIR VERSION
set -euo pipefail
build=$1 version=$2

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() {
    echo "FAILED: $*"
    exit 1
}

DESTDIR=$stage cmake --install "$build" --prefix /usr >"$stage.log" 2>&1 ||
    fail "cmake --install: $(cat "$stage.log")"
rm -f "$stage.log"

expected="./usr/bin/bmemo
./usr/bin/brolteck-memo
./usr/share/applications/brolteck-memo.desktop
./usr/share/bash-completion/completions/bmemo
./usr/share/doc/brolteck-memo/changelog.gz
./usr/share/doc/brolteck-memo/copyright"
for size in 16 22 24 32 48 64 128 256; do
    expected+=$'\n'"./usr/share/icons/hicolor/${size}x${size}/apps/brolteck-memo.png"
done
expected+="
./usr/share/icons/hicolor/scalable/apps/brolteck-memo.svg
./usr/share/man/man1/bmemo.1.gz
./usr/share/man/man1/brolteck-memo.1.gz
./usr/share/man/ja/man1/bmemo.1.gz
./usr/share/man/ja/man1/brolteck-memo.1.gz
./usr/share/metainfo/io.github.brolteck.Memo.metainfo.xml"
got=$(cd "$stage" && find . ! -type d | LC_ALL=C sort)
if [ "$got" != "$(LC_ALL=C sort <<<"$expected")" ]; then
    echo "FAILED: installed files differ (< expected, > installed):"
    diff <(LC_ALL=C sort <<<"$expected") <(echo "$got") || true
    exit 1
fi

# Each PNG icon is a PNG of its size.
for size in 16 22 24 32 48 64 128 256; do
    png=$stage/usr/share/icons/hicolor/${size}x${size}/apps/brolteck-memo.png
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [ "$w $h" = "$size $size" ] || fail "$png is ${w}x$h"
done

# A Japanese character: kana, kanji or Japanese punctuation.
japanese='[\x{3000}-\x{30FF}\x{4E00}-\x{9FFF}]'
# Each page in each language: its folder, the locale it is read in, and a
# heading of its own language it must have.
while read -r folder locale heading; do
    for page in brolteck-memo bmemo; do
        file=$stage/usr/share/man/$folder/$page.1.gz
        name="$page(1) in $folder"
        zcat "$file" | grep -q "^\.TH \"\?${page^^}\"\? .*$version" || fail "$name has no title line for $version"
        ! zcat "$file" | grep -q "$build" || fail "$name names the build folder"
        if [ "$folder" = man1 ]; then
            ! zcat "$file" | LC_ALL=C.UTF-8 grep -qP "$japanese" || fail "$name holds Japanese: $(zcat "$file" | LC_ALL=C.UTF-8 grep -P "$japanese" | head -3)"
        fi
        if command -v man >/dev/null; then
            warnings=$(MANWIDTH=80 LC_ALL=$locale man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
            [ -z "$warnings" ] || fail "$name renders with warnings: $warnings"
            text=$(MANWIDTH=80 LC_ALL=$locale man -E UTF-8 -l "$file" 2>/dev/null)
            grep -q "$heading" <<<"$text" || fail "$name has no $heading"
        fi
    done
done <<'PAGES'
man1 C.UTF-8 SEE ALSO
ja/man1 ja_JP.UTF-8 関連項目
PAGES
echo "installed files as expected"
