#!/usr/bin/env bash
# Proves the package on a clean Debian 12: debootstraps a minimal bookworm
# into a temporary folder, installs the .deb there with apt, starts the
# program from its desktop entry's Exec line under Xvfb (as a user, and
# with a memo book the way a file manager's "Open with" does) and takes
# screenshots; then removes the package and shows that nothing of it is
# left. Needs root, and reaches Debian's archive through this machine's apt
# sources. Not part of the test run: it takes a few minutes and about 1 GB,
# which it frees at the end.
#
#   sudo bash scripts/check-package.sh build/package/brolteck-memo_*.deb [SCREENSHOT-DIR]
set -euo pipefail
deb=$(realpath "$1")
shots=$(realpath -m "${2:-build/package/check}")
[ "$(id -u)" -eq 0 ] || { echo "check-package.sh needs root (debootstrap, chroot)"; exit 1; }
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh debootstrap xvfb xdotool x11-apps imagemagick
mkdir -p "$shots"

# The archive this machine's apt uses (deb822 sources, else sources.list).
mirror=$(sed -n 's/^URIs: *\([^ ]*\/debian\)$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1)
[ -n "$mirror" ] ||
    mirror=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
[ -n "$mirror" ] || { echo "no Debian archive found in /etc/apt"; exit 1; }

root=$(mktemp -d /var/tmp/brolteck-memo-check.XXXXXX)
chmod 755 "$root"  # the system's root folder: every user passes through it
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    for mount in tmp/.X11-unix dev/pts dev proc sys; do
        mountpoint -q "$root/$mount" && umount -l "$root/$mount"
    done
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT

step() { printf '\n=== %s\n' "$*"; }
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"; }
# Runs a command in the chroot as USER, in their home, as a Japanese
# desktop session would.
as_user() {
    local user=$1 home=/home/$1
    shift
    [ "$user" = root ] && home=/root
    chroot --userspec="$user:$user" "$root" env -i PATH=/usr/bin:/bin HOME="$home" USER="$user" \
        LANG=ja_JP.UTF-8 DISPLAY="${DISPLAY:-}" sh -c 'cd && exec "$@"' sh "$@"
}

step "debootstrap bookworm (minbase) from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$shots/debootstrap.log" 2>&1 ||
    { tail -n 20 "$shots/debootstrap.log"; exit 1; }
mount -t proc proc "$root/proc"
mount --bind /sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
in_root useradd --create-home --shell /bin/bash tester

# Every path of the system but the package manager's records, caches, logs
# and homes: compared with the package installed and after its removal.
snapshot() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp \
        -o -path ./var/lib/dpkg -o -path ./var/lib/apt -o -path ./var/cache -o -path ./var/log \
        -o -path ./home -o -path ./root -o -path ./run \) -prune -o -print | LC_ALL=C sort)
}

step "apt install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get update -q >/dev/null
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./tmp/$(basename "$deb")" \
    >"$shots/apt-install.log" 2>&1 || { tail -n 30 "$shots/apt-install.log"; exit 1; }
grep "^Setting up brolteck-memo" "$shots/apt-install.log"
echo "$(grep -c '^Setting up' "$shots/apt-install.log") packages set up"
in_root dpkg -L brolteck-memo >"$shots/package-files.txt"
snapshot >"$shots/files-installed.txt"

step "start from the desktop entry under Xvfb"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x700x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$display_file")"
rm -f "$display_file"

# The Exec line without its field codes (%F: the files to open).
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/brolteck-memo.desktop")
echo "Exec=$exec_line"
command_of() { sed "s/ *%[fFuU]/ $1/" <<<"$exec_line"; }

# Starts the program in the chroot as USER with the command line CMD; waits
# for a window titled TITLE, takes a screenshot to SHOT, quits with Alt+X.
run_program() {
    local user=$1 cmd=$2 title=$3 shot=$4 wid="" id
    as_user "$user" sh -c "exec $cmd" >"$shots/run-$user.log" 2>&1 &
    local pid=$!
    # xdotool's patterns do not match Japanese: compare the names here.
    for _ in $(seq 300); do
        for id in $(xdotool search --name 'Brolteck/Memo$' 2>/dev/null); do
            [ "$(xdotool getwindowname "$id")" = "$title" ] && wid=$id
        done
        [ -n "$wid" ] && break
        sleep 0.1
    done
    [ -n "$wid" ] || { echo "no window '$title':"; cat "$shots/run-$user.log"; exit 1; }
    sleep 1  # let the first paint land before the picture
    xwd -silent -id "$wid" | convert xwd:- "$shot"
    echo "window '$title' of $user: $shot"
    xdotool windowfocus --sync "$wid" key --clearmodifiers alt+x
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    wait "$pid" || { echo "the program ended with status $?"; exit 1; }
}

# 1. As a user, from the menu: no file, an empty new book.
run_program tester "$(command_of '')" "新規 - Brolteck/Memo" "$shots/menu-entry.png"
# 2. As a user, "Open with" a memo book (written with bmemo from the package).
as_user tester sh -c '
    printf "赤い果物。\n" | bmemo set memo.txt りんご
    printf "火曜日に作る。\n" | bmemo set memo.txt カレー
    printf "森の動物。\n" | bmemo set memo.txt きつね'
run_program tester "$(command_of memo.txt)" "memo.txt - Brolteck/Memo" "$shots/open-with.png"
# 3. As root, who could write into /usr/bin.
run_program root "$(command_of '')" "新規 - Brolteck/Memo" "$shots/menu-entry-root.png"

step "where the settings went"
in_root ls -l /home/tester/.config/brolteck-memo/ /root/.config/brolteck-memo/
if ls "$root"/usr/bin/*.ini 2>/dev/null; then
    echo "a settings file was written into /usr/bin"
    exit 1
fi
echo "nothing written into /usr/bin"

step "apt remove brolteck-memo"
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q brolteck-memo | grep -E "^(Removing|REMOVED)" || true
in_root dpkg-query -W brolteck-memo 2>&1 || true
# Its files, and its folders of its own; shared folders such as
# /usr/share/icons/hicolor/16x16/apps belong to other packages.
left=0
while read -r path; do
    if { [ -e "$root$path" ] || [ -L "$root$path" ]; } &&
        { [ ! -d "$root$path" ] || [[ $path == *brolteck* ]]; }; then
        echo "left behind: $path"
        left=1
    fi
done <"$shots/package-files.txt"
[ $left -eq 0 ] || exit 1
echo "none of the package's files and folders is left ($(wc -l <"$shots/package-files.txt") paths checked)"

# The whole system against the one with the package installed, less the
# paths that no other package owns: its dependencies stay, and so must
# everything else.
snapshot >"$shots/files-removed.txt"
own=$(LC_ALL=C comm -23 <(LC_ALL=C sort "$shots/package-files.txt") \
    <(cat "$root"/var/lib/dpkg/info/*.list | LC_ALL=C sort -u) | sed 's|^|.|')
LC_ALL=C comm -23 "$shots/files-installed.txt" - <<<"$own" >"$shots/files-expected.txt"
echo "the system after the removal against the one with the package, less its $(wc -l <<<"$own") own paths:"
if diff "$shots/files-expected.txt" "$shots/files-removed.txt"; then
    echo "  the same: $(wc -l <"$shots/files-removed.txt") paths"
else
    echo "the removal left or changed the paths above"
    exit 1
fi
step "done; screenshots in $shots"
