#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// The command line as main() receives it: the program's name first.
struct Argv {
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
        EXPECT_EQ(FileArguments(c.arguments), c.files);
    }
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        Argv argv(c.arguments);
        EXPECT_EQ(AsksForInformation(argv.argc(), argv.argv()), c.asks);
    }
}

}  // namespace
