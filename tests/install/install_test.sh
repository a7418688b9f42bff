#!/usr/bin/env bash
# cmake --install puts exactly the expected files under /usr (here into a
# staging folder): both programs, the desktop entry, icons and metainfo, the
# manual pages, bash completion and the package's documents. The manual
# pages render without a warning and name no build folder.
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

for page in brolteck-memo bmemo; do
    file=$stage/usr/share/man/man1/$page.1.gz
    zcat "$file" | grep -q "^\.TH \"\?${page^^}\"\? .*$version" || fail "$page(1) has no title line for $version"
    ! zcat "$file" | grep -q "$build" || fail "$page(1) names the build folder"
    if command -v man >/dev/null; then
        warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$page(1) renders with warnings: $warnings"
        text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -E UTF-8 -l "$file" 2>/dev/null)
        grep -q "SEE ALSO" <<<"$text" || fail "$page(1) has no SEE ALSO"
    fi
done
echo "installed files as expected"
