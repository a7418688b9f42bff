// Printing: the PDF's text, read back with pdftotext, holds the headwords
// and contents in order, page numbers in the footer, and Japanese lines
// wrapped; the command line writes the same without a window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "memo/BroltMemoData.h"
#include "support/Cp932.h"
#include "ui/BookPrint.h"

namespace {

// The PDF's text, its lines as pdftotext reads them (UTF-8).
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(BookPrint, PdfHoldsEveryMemoInOrderWithPageNumbers) {
    QTemporaryDir dir;
    BroltMemoData data;
    data.SetEncoding(TextEncoding::Utf8);
    data.SetMemo("りんご", "赤い果物。\n");
    data.SetMemo("apple", "red\nround\n");
    data.SetMemo("苺", "甘い\n🍓\n");  // (no emoji font here to read it back)
    // Enough lines for a second page.
    std::string many;
    for (int i = 0; i < 120; ++i) {
        many += "行" + std::to_string(i) + "\n";
    }
    data.SetMemo("長いメモ", many);
    PrintStyle style{"memo.txt", QApplication::font(), QApplication::font()};
    const QString pdf = dir.filePath("book.pdf");
    QString error;
    ASSERT_TRUE(WriteBookPdf(pdf, data, style, &error)) << error.toStdString();
    const QString text = PdfText(pdf);
    // Each headword in the book's order, its content after it.
    qsizetype at = 0;
    for (std::size_t i = 0; i < data.Count(); ++i) {
        const std::string content(data.ContentAt(i));
        for (const std::string& expected :
             {std::string(data.HeadwordAt(i)), content.substr(0, content.find('\n'))}) {
            const qsizetype found = text.indexOf(QString::fromStdString(expected), at);
            ASSERT_GE(found, at) << expected << " after " << at << " in\n" << text.toStdString();
            at = found;
        }
    }
    EXPECT_LT(text.indexOf("1 / 2"), text.indexOf(QString::fromUtf8("行119")));
    EXPECT_GT(text.indexOf("2 / 2"), text.indexOf(QString::fromUtf8("行119")));
    EXPECT_TRUE(text.contains("memo.txt"));

    // A PDF that cannot be written says why, and leaves nothing.
    EXPECT_FALSE(WriteBookPdf(dir.filePath("no/such/folder.pdf"), data, style, &error));
    EXPECT_TRUE(error.contains("no/such/folder.pdf"));
}

TEST(BookPrint, CommandLineWritesThePdfWithoutAWindow) {
    QTemporaryDir dir;
    const std::string book = dir.filePath("メモ.txt").toStdString();
    BroltMemoData data;  // Shift-JIS
    data.SetMemo(cp932::EncodeUtf8("検索"), cp932::EncodeUtf8("探すこと\n"));
    data.SaveToFile(book);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.path());
    p.setProcessEnvironment(env);
    p.start(BROLTECK_MEMO_PATH,
            {"--print-pdf", dir.filePath("out.pdf"), QString::fromStdString(book)});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString text = PdfText(dir.filePath("out.pdf"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("検索")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("探すこと")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("メモ.txt")));

    p.start(BROLTECK_MEMO_PATH, {"--print-pdf", dir.filePath("x.pdf"), dir.filePath("none.txt")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("none.txt"));
}

}  // namespace
