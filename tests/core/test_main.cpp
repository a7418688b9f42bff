#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unicode/uloc.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "TestSupport.h"

int main(int argc, char** argv) {
    // Headword order follows the user's collation locale: pin it to Japanese.
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    UErrorCode err = U_ZERO_ERROR;
    uloc_setDefault("ja_JP", &err);
    // A throw-away home with its XDG folders for the tests and the programs
    // they run: nothing of the user's is read or written.
    TempDir root;
    const std::string home = root / "home";
    const std::string runtime = root / "runtime";
    mkdir(home.c_str(), 0700);
    mkdir(runtime.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
