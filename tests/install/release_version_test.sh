#!/usr/bin/env bash
# The project's version is the one version everywhere: the newest release of
# the AppStream metainfo, the newest entry of the package changelog, and what
# each PROGRAM prints for --version ("NAME VERSION"). The About box shows it
# too (its widget test). scripts/package.sh runs this before it packages.
#
# Usage: release_version_test.sh VERSION METAINFO-FILE CHANGELOG [PROGRAM...]
set -euo pipefail
version=$1 metainfo=$2 changelog=$3
shift 3
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

newest_release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1 | cut -d'"' -f2)
newest_entry=$(head -n1 "$changelog" | sed -n 's/^brolteck-memo (\([^)]*\)).*/\1/p')
status=0
[ "$newest_release" = "$version" ] ||
    { echo "FAILED: the metainfo's newest release is '$newest_release', the project is $version"; status=1; }
[ "$newest_entry" = "$version" ] ||
    { echo "FAILED: the changelog's newest entry is '$newest_entry', the project is $version"; status=1; }
for program in "$@"; do
    name=$(basename "$program")
    # Without a display: --version needs none.
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 "$program" --version 2>&1) ||
        { echo "FAILED: $name --version ended with status $?: $out"; status=1; continue; }
    [ "$out" = "$name $version" ] ||
        { echo "FAILED: $name --version printed '$out', the project is $version"; status=1; }
done
[ $status -eq 0 ] && echo "version $version everywhere"
exit $status
