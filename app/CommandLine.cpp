#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ui/PathName.h"

namespace {

// Our texts exist in Japanese and English: the first of the user's
// languages that is one of the two decides.
bool UserReadsJapanese() {
    for (const QString& language : QLocale::system().uiLanguages()) {
        if (language.startsWith(QLatin1String("ja"))) {
            return true;
        }
        if (language.startsWith(QLatin1String("en"))) {
            return false;
        }
    }
    return false;
}

void DescribeCommandLine(QCommandLineParser& parser) {
    const bool japanese = UserReadsJapanese();
    parser.setApplicationDescription(
        japanese
            ? QString::fromUtf8(
                  "Brolteck/Memo: 見出し語ごとのメモを一つのテキストファイル (Shift-JIS) "
                  "に保存するメモ帳。\n"
                  "一つ目のファイルを開き、二つ目からはそれぞれ別のウィンドウで開きます。\n"
                  "'-' で始まるファイル名は ./-name のように、または -- の後に書きます。")
            : QStringLiteral("Brolteck/Memo: a memo book that keeps memos under headwords in one "
                             "Shift-JIS text file.\n"
                             "Opens the first file, and each further one in a window of its own.\n"
                             "Give a file name that begins with '-' as ./-name, or after --."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        "print-pdf",
        japanese
            ? QString::fromUtf8("ウィンドウを開かずに、ファイルのすべてのメモを PDF に書き出す")
            : QString("write every memo of the file to a PDF, without a window"),
        "out.pdf"));
    // The name stays in ASCII: the help's columns count characters, and a
    // Japanese name would push its description out of line.
    parser.addPositionalArgument(
        "file", japanese ? QString::fromUtf8("開くメモファイル") : QString("memo book to open"),
        "[file...]");
}

// Qt's Japanese translation was made before these two texts got their
// present wording.
class ParserJapanese : public QTranslator {
  public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "QCommandLineParser") == 0) {
            if (qstrcmp(source, "Displays help on commandline options.") == 0) {
                return QString::fromUtf8("コマンドライン オプションのヘルプを表示する。");
            }
            if (qstrcmp(source, "Displays help including Qt specific options.") == 0) {
                return QString::fromUtf8("Qt 固有のオプションを含むヘルプを表示する。");
            }
        }
        return {};
    }
    bool isEmpty() const override { return false; }
};

// Qt's own texts of the parser (usage, option descriptions, errors) in the
// user's language, for as long as it lives. Translators remove themselves
// from the application when destroyed.
class UserLanguage {
  public:
    UserLanguage() {
        if (UserReadsJapanese()) {
            QCoreApplication::installTranslator(&japanese_);
        }
        // Installed last, asked first.
        if (qt_.load(QLocale::system(), "qtbase", "_",
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(&qt_);
        }
    }

  private:
    ParserJapanese japanese_;
    QTranslator qt_;
};

QStringList ToArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

}  // namespace

bool AsksForInformation(int argc, char** argv) {
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    // An unknown option is reported later; only the two options matter here.
    parser.parse(ToArguments(argc, argv));
    return parser.isSet("help") || parser.isSet("help-all") || parser.isSet("version");
}

int ShowInformation(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("brolteck-memo");
    QCoreApplication::setApplicationVersion(MEMO_VERSION);
    UserLanguage language;
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    // Prints the text asked for and ends the program.
    parser.process(app);
    return 0;
}

QStringList FileArguments(const QStringList& arguments) {
    UserLanguage language;
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    parser.process(arguments);
    return parser.positionalArguments();
}

bool AsksForPdf(int argc, char** argv, std::string& pdf) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            break;
        }
        if (arg == "--print-pdf" && i + 1 < argc) {
            pdf = argv[i + 1];
            return true;
        }
        if (arg.starts_with("--print-pdf=")) {
            pdf = arg.substr(std::string_view("--print-pdf=").size());
            return true;
        }
    }
    return false;
}

std::vector<std::string> FileArguments(int argc, char** argv) {
    // The parser checks the options (and ends the program on a wrong one);
    // the names are then taken from the bytes, in the parser's order.
    const QStringList named = FileArguments(ToArguments(argc, argv));
    std::vector<std::string> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--print-pdf") {
            ++i;  // its value is no book to open
        } else if (!options || arg == "-" || !arg.starts_with('-')) {
            files.push_back(PathFromArgument(arg));
        }
    }
    if (files.size() != static_cast<std::size_t>(named.size())) {
        files.clear();  // read otherwise than we think: the parser's reading holds
        for (const QString& name : named) {
            files.push_back(PathFromArgument(ToPath(name)));
        }
    }
    return files;
}
