// The book leaving the window and coming in: printing and PDF of the memos
// chosen (read back with pdftotext), export and import as one undo step,
// and an import the book cannot hold refused without a change.

#include <QProcess>
#include <QStatusBar>

#include "tests/ui/MainWindowFixture.h"

namespace {

const char kBook[] =
    "T>テンプレート\n日付:\n\n"
    "りんご\n赤い果物。\n丸い。\n\nカレー\n火曜日に作る。\n\n"
    "apple\nred, \"round\"\n\nみかん\n冬の果物。\n\n";

// The PDF's text as pdftotext reads it (UTF-8).
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ExchangeTest : public MainWindowTest {
  protected:
    QString File(const std::string& name) const { return QString::fromStdString(Path(name)); }

    struct Memo {
        std::string headword;
        std::string content;
        bool operator==(const Memo&) const = default;
    };
    std::vector<Memo> Memos() {
        const BroltMemoData& data = window->Document().Data();
        std::vector<Memo> all;
        all.push_back({data.TemplateHeadword(), data.TemplateContent()});
        for (std::size_t i = 0; i < data.Count(); ++i) {
            all.push_back({std::string(data.HeadwordAt(i)), std::string(data.ContentAt(i))});
        }
        return all;
    }
};

// The selected memo, the hits of the search in force or all of them, on
// paper (a print to PDF here) or in a PDF: only those memos are there.
TEST_F(ExchangeTest, PrintsAndWritesOnlyTheMemosChosen) {
    TBroltMemoAppForm& w = StartWith(kBook);
    EXPECT_EQ(Act("PrintItem")->shortcut(), QKeySequence("Ctrl+P"));
    w.Browser().Find(Cp("果物"));
    ASSERT_EQ(w.Browser().Hits().Count(), 2u);  // りんご, みかん
    Select("カレー");
    const struct {
        const char* item;
        int choice;  // the selected memo, the hits, all
        const char* file;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    } cases[] = {
        {"ExportPdfItem", 1, "hits", {"りんご", "丸い。", "みかん"}, {"カレー", "apple"}},
        {"ExportPdfItem", 0, "selected.pdf", {"カレー", "火曜日に作る。"}, {"りんご", "apple"}},
        {"PrintItem", 2, "printed.pdf", {"りんご", "カレー", "apple", "みかん"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        seam.Reset();
        seam.chosen = {c.choice};
        QString pdf = File(c.file);
        if (std::string(c.item) == "PrintItem") {
            seam.printFile = pdf;
        } else {
            seam.saveNames = {pdf};
            if (!pdf.endsWith(".pdf")) {
                pdf += ".pdf";  // the PDF filter's extension, added
            }
        }
        Run(c.item);
        ASSERT_EQ(seam.shown.size(), 1u) << seam.Texts().join('\n').toStdString();
        EXPECT_EQ(seam.shown[0].choices, (QStringList{"選択中のメモ", "検索にヒットしたメモ (2 件)",
                                                      "すべてのメモ (4 件)", "キャンセル"}));
        const QString text = PdfText(pdf);
        for (const char* expected : c.present) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
        }
        for (const char* unexpected : c.absent) {
            EXPECT_FALSE(text.contains(QString::fromUtf8(unexpected))) << unexpected;
        }
        EXPECT_TRUE(text.contains("book.txt"));  // the footer
    }

    // An empty book has nothing to print.
    NewBook();
    w.UpdateActions();
    EXPECT_FALSE(Act("PrintItem")->isEnabled());
    EXPECT_FALSE(Act("ExportPdfItem")->isEnabled());
}

// Exported to CSV and imported into a new book: the same memos and
// template, in one step that undo takes back and redo puts in again.
TEST_F(ExchangeTest, CsvExportImportsIntoANewBookAsOneUndoStep) {
    StartWith(kBook);
    const std::vector<Memo> original = Memos();
    seam.saveNames = {File("book")};  // the filter shown first: CSV
    Run("ExportItem");
    ASSERT_TRUE(QFile::exists(File("book.csv"))) << seam.Texts().join('\n').toStdString();
    EXPECT_TRUE(QString::fromUtf8(ReadFile(Path("book.csv"))).startsWith("headword,content"));

    NewBook();
    seam.openNames = {File("book.csv")};
    Run("ImportItem");
    EXPECT_TRUE(seam.shown.empty()) << seam.Texts().join('\n').toStdString();
    EXPECT_EQ(Memos(), original);
    EXPECT_EQ(Rows(), 4);
    EXPECT_TRUE(window->Document().GetModified());
    EXPECT_TRUE(window->statusBar()->currentMessage().contains("4 件のメモを追加しました"))
        << window->statusBar()->currentMessage().toStdString();

    Run("actUndo");
    EXPECT_EQ(Memos(), (std::vector<Memo>{{"", ""}}));
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(window->Document().GetModified());
    EXPECT_FALSE(window->Document().CanUndo());
    Run("actRedo");
    EXPECT_EQ(Memos(), original);

    // The same source again adds nothing, and records no change.
    window->Document().SetModified(false);
    seam.openNames = {File("book.csv")};
    Run("ImportItem");
    EXPECT_EQ(Memos(), original);
    EXPECT_FALSE(window->Document().GetModified());
}

// A row the Shift-JIS book cannot hold: the message names the file and the
// row, and the book is as it was.
TEST_F(ExchangeTest, ImportTheBookCannotHoldIsRefusedNamingTheRow) {
    StartWith(kBook);
    const std::vector<Memo> original = Memos();
    {
        std::ofstream out(Path("bad.csv"), std::ios::binary);
        out << "headword,content\nぶどう,紫\n苺,\"甘い\n🍓\"\n";
    }
    seam.openNames = {File("bad.csv")};
    Run("ImportItem");
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_TRUE(seam.shown[0].text.contains("bad.csv")) << seam.shown[0].text.toStdString();
    EXPECT_TRUE(seam.shown[0].details.contains(QString::fromUtf8("3 行目")) &&
                seam.shown[0].details.contains("U+1F353"))
        << seam.shown[0].details.toStdString();
    EXPECT_EQ(Memos(), original);
    EXPECT_FALSE(window->Document().GetModified());
    EXPECT_FALSE(window->Document().CanUndo());
}

}  // namespace
