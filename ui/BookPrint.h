#pragma once

// Memos on paper or in a PDF: each headword a heading in the headword font,
// its content below in the content font, the lines wrapped where Japanese
// text may break (Qt's line breaking); every page's footer holds the book's
// name and "page / pages". One layout for a printer, its preview and a PDF.

#include <QFont>
#include <QString>

#include <cstddef>
#include <vector>

class BroltMemoData;
class QPagedPaintDevice;

struct PrintStyle {
    QString title;  // the book's name, in the footer
    QFont headwordFont;
    QFont contentFont;
};

// Paints the memos at `positions` of `data` on `device`, from the page it
// stands on. False when painting cannot begin (a printer that is not ready,
// a PDF file that cannot be written).
bool PrintMemos(QPagedPaintDevice& device, const BroltMemoData& data,
                const std::vector<std::size_t>& positions, const PrintStyle& style);

// The memos at `positions` as an A4 PDF at `path`; `error` says why not.
bool WriteMemosPdf(const QString& path, const BroltMemoData& data,
                   const std::vector<std::size_t>& positions, const PrintStyle& style,
                   QString* error = nullptr);
// Every memo of the book, the same way.
bool WriteBookPdf(const QString& path, const BroltMemoData& data, const PrintStyle& style,
                  QString* error = nullptr);
