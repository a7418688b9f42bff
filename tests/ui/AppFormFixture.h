#pragma once

// A main window on the offscreen platform with its own settings file and
// memo books in a temporary directory, and the seam scripted.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppForm.h"
#include "app/DocumentFlow.h"
#include "app/MemoBrowser.h"
#include "support/Cp932.h"
#include "support/IniFile.h"
#include "support/Message.h"
#include "tests/ui/ScriptedSeam.h"
#include "ui/Settings.h"

class AppFormTest : public ::testing::Test {
  protected:
    AppFormTest() : previousIni(GetIniFile().FileName()) { SetIniFilePath(Path("settings.ini")); }
    ~AppFormTest() override {
        window.reset();
        SetIniFilePath(previousIni);  // other tests keep theirs
    }

    std::string Path(const std::string& name) const {
        return QFile::encodeName(dir.path()).toStdString() + "/" + name;
    }

    // Writes a memo book given as UTF-8 text (converted to CP932).
    std::string WriteBook(const std::string& name, const std::string& utf8) const {
        std::string bytes;
        EXPECT_TRUE(cp932::FromUtf8(utf8, bytes));
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static QString Msg(int id) { return QString::fromStdString(Message(id)); }
    static QString Title(const QString& name) { return name + Msg(1); }

    IniFile& Ini() { return GetIniFile(); }

    // A new window, started like the program starts it; returns once the
    // book it opens at start is read (or its failure shown).
    TBroltMemoAppForm& Start(const QStringList& arguments = {}) {
        window = std::make_unique<TBroltMemoAppForm>();
        std::vector<std::string> files;
        for (const QString& argument : arguments) {
            files.push_back(QFile::encodeName(argument).toStdString());
        }
        window->FormCreate(files);
        EXPECT_TRUE(WaitForLoad());
        return *window;
    }

    // Runs the event loop until `done`, for five seconds at most.
    static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }

    // Waits until the window reads no book (books are read on another thread).
    bool WaitForLoad() {
        return WaitFor([this] { return !window->Flow().Loading(); });
    }

    // Opens `path` as the window's commands do and waits for the open to
    // end; true when the book was read and taken.
    bool OpenBook(const std::string& path) {
        std::optional<bool> read;
        const QMetaObject::Connection ended = QObject::connect(
            &window->Flow(), &DocumentFlow::Opened, [&read](bool ok) { read = ok; });
        window->Flow().Open(path);
        EXPECT_TRUE(WaitFor([&read] { return read.has_value(); })) << "no end of opening " << path;
        QObject::disconnect(ended);
        return read.value_or(false);
    }

    // A new book, as the New command makes it without its question.
    void NewBook() {
        window->Flow().New();
        window->Browser().ClearSearch();
        window->Browser().ShowBook(true);
    }

    // Memo texts as the window holds them: CP932 bytes.
    static std::string Cp(const std::string& utf8) { return cp932::EncodeUtf8(utf8); }

    std::string previousIni;
    QTemporaryDir dir;
    ScriptedSeam seam;
    std::unique_ptr<TBroltMemoAppForm> window;
};
