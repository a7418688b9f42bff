#!/usr/bin/env bash
# Fails when a file includes from a folder its own may not use (the README's
# layout table): the arrows between folders point down, and the core and
# bmemo include no Qt.
set -euo pipefail
cd "$(dirname "$0")/.."
core="support memo command document"
declare -A may=(
    [support]="support"
    [memo]="memo support"
    [command]="command support"
    [document]="document memo command support"
    [tools/bmemo]="$core"
    [ui]="ui $core"
    [dialogs]="dialogs ui $core"
    [app]="app dialogs ui $core"
)
qt_free="$core tools/bmemo"
status=0
for dir in "${!may[@]}"; do
    while IFS= read -r file; do
        # "folder/File.h" names a folder of the tree; a bare "File.h" is a neighbour.
        for used in $(sed -n 's@^#include "\([^"/]*\)/.*@\1@p' "$file" | sort -u); do
            case " ${may[$dir]} " in
                *" $used "*) ;;
                *) echo "$file includes from $used/, which $dir/ may not use"; status=1 ;;
            esac
        done
    done < <(git ls-files -- "$dir/*.cpp" "$dir/*.h")
done
for dir in $qt_free; do
    if git grep -n '^#include <Q' -- "$dir/*.cpp" "$dir/*.h"; then
        echo "$dir/ must not use Qt"
        status=1
    fi
done
[ "$status" = 0 ] && echo "layers: every include points down"
exit "$status"
