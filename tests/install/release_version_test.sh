#!/usr/bin/env bash
# The project's version, the newest release of the AppStream metainfo and the
# newest entry of the package changelog are one version.
#
# Usage: release_version_test.sh VERSION METAINFO-FILE CHANGELOG
set -euo pipefail
version=$1 metainfo=$2 changelog=$3

newest_release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1 | cut -d'"' -f2)
newest_entry=$(head -n1 "$changelog" | sed -n 's/^brolteck-memo (\([^)]*\)).*/\1/p')
status=0
[ "$newest_release" = "$version" ] ||
    { echo "FAILED: the metainfo's newest release is '$newest_release', the project is $version"; status=1; }
[ "$newest_entry" = "$version" ] ||
    { echo "FAILED: the changelog's newest entry is '$newest_entry', the project is $version"; status=1; }
[ $status -eq 0 ] && echo "version $version everywhere"
exit $status
