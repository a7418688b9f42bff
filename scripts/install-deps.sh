#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmarks need on Debian,
# and the extra packages named as arguments (scripts/package.sh names its own).
# Idempotent: packages that are already installed are skipped.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config clang-format git
    qt6-base-dev qt6-svg-dev qt6-translations-l10n qt6-image-formats-plugins
    libicu-dev
    # The search in romaji: the migemo engine, its UTF-8 dictionary, PCRE2
    libmigemo-dev cmigemo-common libpcre2-dev
    # Import of JSON; the PDF's text read back in the tests
    nlohmann-json3-dev poppler-utils
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool xclip xdg-utils fonts-ipafont-gothic
    help2man desktop-file-utils appstream locales
    # Japanese input methods for the end-to-end tests of typing through them
    dbus-daemon dbus-bin fcitx5 fcitx5-mozc fcitx5-frontend-qt6 ibus ibus-mozc
    # The accessibility tree as a screen reader reads it (AT-SPI)
    at-spi2-core python3-pyatspi
    # The end-to-end test under Wayland: a headless compositor, its keys,
    # screenshots and clipboard, and Qt's Wayland platform
    sway wtype grim wl-clipboard jq qt6-wayland
    "$@"
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

# The Japanese locale: the tests run the programs under it, and bmemo's
# Japanese manual page is written under it (help2man needs it to exist).
ensure_japanese_locale() {
    if locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
        return 0
    fi
    echo "Generating the locale ja_JP.UTF-8"
    if grep -q '^# *ja_JP.UTF-8 UTF-8' /etc/locale.gen; then
        $SUDO sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    elif ! grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen; then
        echo 'ja_JP.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
    $SUDO locale-gen --keep-existing
}

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    ensure_japanese_locale
    exit 0
fi

echo "Installing: ${missing[*]}"
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q \
    --no-install-recommends "${missing[@]}"
ensure_japanese_locale
