#!/usr/bin/env bash
# Builds the Debian package build/package/brolteck-memo_VERSION_ARCH.deb: an
# optimised build with Debian's hardening flags, installed under /usr by
# cpack, its library dependencies found by dpkg-shlibdeps. Then lintian
# checks it (an error fails the script), and the package's description,
# files, size and lintian's report are printed. A package whose changelog,
# metainfo or programs name another version than the project's is refused.
#
#   bash scripts/package.sh
#   sudo apt install ./build/package/brolteck-memo_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh dpkg-dev lintian

build=build/package
# Everything the build writes dates from the last commit: the same sources
# give the same manual pages.
if git rev-parse --git-dir >/dev/null 2>&1; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
fi
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# Build type "None": the flags are exactly Debian's.
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DMEMO_BUILD_TESTS=OFF -DMEMO_BUILD_BENCHMARKS=OFF \
    "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" >/dev/null
cmake --build "$build"
rm -f "$build"/brolteck-memo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/brolteck-memo_*.deb)
# One version: the package's is the project's; the changelog it ships, the
# metainfo and both programs must say the same.
bash tests/install/release_version_test.sh "$(dpkg-deb -f "$deb" Version)" \
    resources/io.github.brolteck.Memo.metainfo.xml packaging/changelog \
    "$build/tools/bmemo/bmemo" "$build/app/brolteck-memo" || {
    echo "The versions differ: not packaged"
    rm -f "$deb"
    exit 1
}

echo
dpkg-deb --info "$deb"
echo
echo "Files:"
dpkg-deb --contents "$deb"
echo
echo "Size: $(stat -c %s "$deb") bytes ($(du -h "$deb" | cut -f1)), installed $(dpkg-deb -f "$deb" Installed-Size) KiB"
echo
echo "lintian:"
# Errors fail; warnings and notes are shown (README, "Install as a package",
# says which are left and why).
lintian --info --display-level ">=info" --fail-on error "$deb" || {
    echo "lintian found errors in $deb"
    exit 1
}
echo
echo "Built $deb"
echo "Install it with:  sudo apt install ./$deb"
