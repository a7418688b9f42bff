#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate without a word, and the
# AppStream metainfo passes appstreamcli's pedantic validation (offline); its
# screenshot is a file of the repository.
#
# Usage: desktop_files_test.sh DESKTOP-FILE METAINFO-FILE SOURCE-DIR
set -euo pipefail
desktop=$1 metainfo=$2 source=$3

for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done

# Hints and warnings count too: it prints nothing for a clean entry.
if ! out=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$out" ]; then
    echo "FAILED: desktop-file-validate $desktop:"
    echo "$out"
    exit 1
fi

# Errors and warnings fail; the pedantic notes are shown. One is left: the
# capital M of the component ID, which follows the repository's name (the
# usual form for projects hosted there) and names the installed file.
appstreamcli validate --no-net --pedantic --explain "$metainfo" ||
    { echo "FAILED: appstreamcli validate $metainfo"; exit 1; }

# Each screenshot's address ends in a path of this repository.
grep -o '<image[^>]*>[^<]*' "$metainfo" | while read -r image; do
    path=${image##*/main/}
    [ -f "$source/$path" ] || { echo "FAILED: no screenshot $path in the repository"; exit 1; }
    width=$(sed -n 's/.*width="\([0-9]*\)".*/\1/p' <<<"$image")
    height=$(sed -n 's/.*height="\([0-9]*\)".*/\1/p' <<<"$image")
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    read -r w h < <(od -An -tu1 -j16 -N8 "$source/$path" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [ "$w" = "$width" ] && [ "$h" = "$height" ] ||
        { echo "FAILED: $path is ${w}x$h, the metainfo says ${width}x$height"; exit 1; }
done
# Docks group the window under its entry by the window's app id (Wayland)
# or class (X11): the name the program gives itself, the entry's own name.
app_id=$(sed -n 's/.*setDesktopFileName("\([^"]*\)").*/\1/p' "$source/app/Startup.cpp")
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$app_id" ] && [ "$wm_class" = "$app_id" ] && [ "$(basename "$desktop" .desktop)" = "$app_id" ] ||
    { echo "FAILED: StartupWMClass '$wm_class', app id '$app_id', entry $(basename "$desktop")"; exit 1; }
echo "desktop entry and metainfo valid"
