#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unicode/uloc.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

#include "ui/Settings.h"

int main(int argc, char** argv) {
    // Set here, not in CTest: test discovery runs this binary at build time.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    UErrorCode err = U_ZERO_ERROR;
    uloc_setDefault("ja_JP", &err);
    // A throw-away home with its XDG folders: never the user's (Qt keeps the
    // file dialog's history in ~/.config/QtProject.conf), never the source
    // tree. The runtime folder must be private to the user.
    QTemporaryDir root;
    const QByteArray home = (root.path() + "/home").toLocal8Bit();
    const QByteArray runtime = (root.path() + "/runtime").toLocal8Bit();
    mkdir(home.constData(), 0700);
    mkdir(runtime.constData(), 0700);
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    QApplication app(argc, argv);
    SetIniFilePath((root.path() + "/brolteck-memo-test.ini").toStdString());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
