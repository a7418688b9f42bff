/*
 * Runs the --print-pdf command: loads exactly one book, titles the print with its file name,
 * starts both fonts from the application font and applies the saved descriptors over them, then
 * writes the PDF with WriteBookPdf. Every failure goes through Fail.
 */
#include "app/PrintCommand.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <exception>

#include "memo/BroltMemoData.h"
#include "ui/BookPrint.h"
#include "ui/PathName.h"
#include "ui/Settings.h"

namespace {

int Fail(const std::string& japanese, const std::string& english) {
    // Both messages go to stderr, each prefixed with the program name, and the status is 1.
    std::fprintf(stderr, "brolteck-memo: %s\nbrolteck-memo: %s\n", japanese.c_str(),
                 english.c_str());
    return 1;
}

}  // namespace

int PrintBookToPdf(const std::string& pdf, const std::vector<std::string>& books) {
    if (books.size() != 1) {
        return Fail("--print-pdf には、メモファイルを一つだけ指定してください。",
                    "--print-pdf takes exactly one memo book.");
    }
    const std::string& book = books.front();
    BroltMemoData data;
    try {
        // Load errors thrown as std::exception are reported with what() in both languages.
        data.LoadFromFile(book);
    } catch (const std::exception& e) {
        return Fail(book + ": " + e.what(), "cannot read " + book + ": " + e.what());
    }
    PrintStyle style;
    style.title = QFileInfo(FromPath(book)).fileName();
    style.headwordFont = QApplication::font();
    StringToFont(ReadFontDescriptor(0, FontToString(style.headwordFont)), style.headwordFont);
    style.contentFont = QApplication::font();
    StringToFont(ReadFontDescriptor(1, FontToString(style.contentFont)), style.contentFont);
    QString error;
    if (!WriteBookPdf(FromPath(pdf), data, style, &error)) {
        return Fail("PDF を書き出せません: " + error.toStdString(),
                    "cannot write the PDF: " + error.toStdString());
    }
    return 0;
}
