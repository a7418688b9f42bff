/*
 * Checks how the command line becomes file names and requests. FileArguments is given either a
 * QStringList or raw argc/argv, and must return the files in order, duplicates kept. Anything
 * after "--" counts as a name, even if it starts with a dash. Names that are not valid UTF-8 must
 * keep their bytes, including through the PathArgument and PathFromArgument round trip.
 * AsksForInformation must say yes only for help or version flags that come before "--".
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "ui/PathName.h"

namespace {

// The command line as main() receives it: the program's name first.
struct Argv {
    // Every word is stored before any pointer is taken, because growing storage can move its
    // strings and would leave earlier pointers dangling.
    explicit Argv(const QStringList& words) {
        for (const QString& word : words) {
            storage.push_back(word.toStdString());
        }
        for (std::string& word : storage) {
            pointers.push_back(word.data());
        }
    }
    int argc() const { return static_cast<int>(pointers.size()); }
    char** argv() { return pointers.data(); }

    // Owns the bytes that pointers point into, so it must not change after construction.
    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

TEST(CommandLineTest, FilesPassInOrderAndDashedNamesAfterDoubleDash) {
    const struct {
        QStringList arguments;
        QStringList files;
    } cases[] = {
        {{"brolteck-memo"}, {}},
        {{"brolteck-memo", "memo.txt"}, {"memo.txt"}},
        {{"brolteck-memo", "b.txt", "a.txt", "b.txt"}, {"b.txt", "a.txt", "b.txt"}},
        {{"brolteck-memo", "/tmp/メモ 帳.txt"}, {"/tmp/メモ 帳.txt"}},
        // How further instances get a file whose name begins with '-'.
        {{"brolteck-memo", "./-x"}, {"./-x"}},
        {{"brolteck-memo", "-"}, {"-"}},
        {{"brolteck-memo", "--", "--help", "-x", "-v"}, {"--help", "-x", "-v"}},
        {{"brolteck-memo", "a.txt", "--", "-b.txt"}, {"a.txt", "-b.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Each case runs through both overloads; the argc/argv one returns std::string, so the
        // expected names are turned into UTF-8 bytes first.
        EXPECT_EQ(FileArguments(c.arguments), c.files);
        // The bytes of the command line give the same names.
        Argv argv(c.arguments);
        std::vector<std::string> bytes;
        for (const QString& file : c.files) {
            bytes.push_back(file.toStdString());
        }
        EXPECT_EQ(FileArguments(argv.argc(), argv.argv()), bytes);
    }
}

// A name that is not valid UTF-8 is the name it is, from the command line
// and on its way to a further instance, which gets it as a file URL.
TEST(CommandLineTest, NamesThatAreNoUtf8KeepTheirBytes) {
    const std::string latin1 = "/tmp/caf\xe9.txt";  // a name from another system
    const std::string sjis = "/tmp/\x83\x81\x83\x82.txt";
    std::vector<std::string> words = {"brolteck-memo", latin1, sjis, "-"};
    // These words are built by hand rather than through Argv, so no QString conversion touches
    // bytes that are not UTF-8.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    EXPECT_EQ(FileArguments(static_cast<int>(argv.size()), argv.data()),
              (std::vector<std::string>{latin1, sjis, "-"}));

    for (const std::string& path : {latin1, sjis, std::string("/tmp/メモ帳.txt"),
                                    std::string("-x.txt"), std::string("/tmp/100%.txt")}) {
        SCOPED_TRACE(path);
        const QString argument = PathArgument(path);
        std::string back = PathFromArgument(argument.toStdString());
        // A leading "./" is dropped before comparing, so a dash-led name such as "-x.txt" passes
        // whether or not it comes back prefixed.
        if (back.starts_with("./")) {
            back.erase(0, 2);
        }
        EXPECT_EQ(back, path);
    }
    // The byte 0xE9 shows up percent-encoded in the URL, for example "caf\xe9" becomes "caf%E9".
    EXPECT_TRUE(PathArgument(latin1).startsWith("file:///tmp/caf%E9"));
}

TEST(CommandLineTest, HelpAndVersionAreAskedForOnlyBeforeDoubleDash) {
    const struct {
        QStringList arguments;
        bool asks;
    } cases[] = {
        {{"brolteck-memo", "--help"}, true},
        {{"brolteck-memo", "-h"}, true},
        {{"brolteck-memo", "--help-all"}, true},
        {{"brolteck-memo", "--version"}, true},
        {{"brolteck-memo", "-v"}, true},
        {{"brolteck-memo", "memo.txt", "--version"}, true},
        {{"brolteck-memo"}, false},
        {{"brolteck-memo", "memo.txt"}, false},
        {{"brolteck-memo", "--", "--help"}, false},
        {{"brolteck-memo", "./--version"}, false},
        {{"brolteck-memo", "--unknown"}, false},
    };
    // "./--version" is a file name and "--unknown" is no request, so neither asks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        Argv argv(c.arguments);
        EXPECT_EQ(AsksForInformation(argv.argc(), argv.argv()), c.asks);
    }
}

}  // namespace
