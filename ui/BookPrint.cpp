/*
 * Lays the chosen memos into one QTextDocument and paints it on a paged device, one page at a time
 * with a footer on each. The document's page height is the device's page less a footer band, so
 * each document page maps to one device page. Lay builds the headings and content blocks, and
 * PrintMemos measures the device, lays out the text and paints it. WriteMemosPdf runs PrintMemos
 * on a QPdfWriter that writes to a ".part" file, then renames that file into place. WriteBookPdf
 * does the same for every memo in book order.
 */
#include "ui/BookPrint.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "memo/BroltMemoData.h"
#include "ui/MemoText.h"

namespace {

// The memos as one document, its pages as high as a page less the footer.
void Lay(QTextDocument& doc, const BroltMemoData& data, const std::vector<std::size_t>& positions,
         const PrintStyle& style) {
    // With no document margin, page n of the document begins exactly at n times the body height,
    // which is the slice PrintMemos draws for that page.
    doc.setDefaultFont(style.contentFont);
    doc.setDocumentMargin(0);
    QTextCursor cursor(&doc);
    QFont headingFont = style.headwordFont;
    // The heading is 1.3 times the headword font, so a 10 pt headword font prints at 13 pt, in
    // bold.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    QTextCharFormat headwordChars;
    headwordChars.setFont(headingFont);
    headwordChars.setFontWeight(QFont::Bold);
    QTextCharFormat contentChars;
    contentChars.setFont(style.contentFont);
    // Block margins are in the units of the screen, whatever the device.
    const QFontMetricsF metrics(style.contentFont);
    QTextBlockFormat headwordBlock;
    // Each heading gets one content line of space above it and a third of a line below it, which
    // sets each memo apart from the one before.
    headwordBlock.setTopMargin(metrics.height());
    headwordBlock.setBottomMargin(metrics.height() / 3);
    QTextBlockFormat contentBlock;
    // A new document already holds one empty block. The first headword takes that block over
    // instead of inserting another, so the first page does not start with a blank line.
    bool first = true;
    for (const std::size_t i : positions) {
        QTextBlockFormat heading = headwordBlock;
        if (first) {
            // The first heading has no top margin, so the first page starts with text.
            heading.setTopMargin(0);
        }
        if (first) {
            cursor.setBlockFormat(heading);
            cursor.setBlockCharFormat(headwordChars);
        } else {
            cursor.insertBlock(heading, headwordChars);
        }
        first = false;
        cursor.insertText(MemoToQString(data.HeadwordAt(i), data.Encoding()), headwordChars);
        QString content = ContentToQString(data.ContentAt(i), data.Encoding());
        // Without this, a trailing LF would split off an empty last line. For example, "a\nb\n"
        // becomes "a\nb", which gives two content blocks and no blank one.
        if (content.endsWith(QLatin1Char('\n'))) {
            content.chop(1);
        }
        for (const QString& line : content.split(QLatin1Char('\n'))) {
            // Splitting an empty content gives one empty string. Breaking here means a memo
            // without content prints as its heading alone, with no empty block under it.
            if (content.isEmpty()) {
                break;
            }
            cursor.insertBlock(contentBlock, contentChars);
            cursor.insertText(line, contentChars);
        }
    }
}

}  // namespace

bool PrintMemos(QPagedPaintDevice& device, const BroltMemoData& data,
                const std::vector<std::size_t>& positions, const PrintStyle& style) {
    QTextDocument doc;
    // Tying the layout to the device makes the document measure text in the device's units, the
    // same units as device.width() and device.height().
    doc.documentLayout()->setPaintDevice(&device);
    QFont footerFont = style.contentFont;
    // The footer font is 80% of the content font but never below 6 pt. For example, 10 pt gives 8
    // pt, and 5 pt gives 6 pt rather than 4.
    footerFont.setPointSizeF(std::max(6.0, style.contentFont.pointSizeF() * 0.8));
    const QFontMetricsF footerMetrics(footerFont, &device);
    const qreal width = device.width();
    // The footer band is two footer lines high. The body, which is the document's page height, is
    // everything above it.
    const qreal footer = footerMetrics.height() * 2;
    const qreal body = device.height() - footer;
    doc.setPageSize(QSizeF(width, body));
    Lay(doc, data, positions, style);

    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    // Painting always covers at least one page, so even an empty selection gets a page with its
    // footer.
    const int pages = std::max(1, doc.pageCount());
    for (int page = 0; page < pages; ++page) {
        // Painting starts on the device's current page, so a new page is asked for only before the
        // second and later pages. A refusal ends the printing.
        if (page > 0 && !device.newPage()) {
            return false;
        }
        painter.save();
        // Shifting up by page × body puts this page's slice at the top of the device page. With a
        // body of 1000, page 2 draws the document's 2000–3000 range at 0–1000. The clip rectangle
        // is in document coordinates.
        painter.translate(0, -page * body);
        doc.drawContents(&painter, QRectF(0, page * body, width, body));
        painter.restore();
        painter.setFont(footerFont);
        // The footer text sits in the lower of the two footer lines, which leaves one empty line
        // between the body and the footer.
        const QRectF line(0, device.height() - footerMetrics.height(), width,
                          footerMetrics.height());
        // The title is shortened in the middle to at most 70% of the width, leaving room for the
        // right-aligned "page / pages".
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         footerMetrics.elidedText(style.title, Qt::ElideMiddle, width * 0.7));
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("%1 / %2").arg(page + 1).arg(pages));
    }
    // The result of end() is the result of the whole print, so a device that fails while finishing
    // still reports false.
    return painter.end();
}

bool WriteMemosPdf(const QString& path, const BroltMemoData& data,
                   const std::vector<std::size_t>& positions, const PrintStyle& style,
                   QString* error) {
    // Written beside its name first: a failure leaves no half a PDF there.
    QFile file(path + QStringLiteral(".part"));
    // Every failure removes the ".part" file and, when the caller asked for it, says why; error
    // may be null.
    auto fail = [&](const QString& why) {
        file.remove();
        if (error) {
            *error = why;
        }
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return fail(file.fileName() + QStringLiteral(": ") + file.errorString());
    }
    bool painted = false;
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(style.title);
        pdf.setCreator(QStringLiteral("Brolteck/Memo"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // The margins are 18 mm on the left, top and right, and 14 mm at the bottom. PrintMemos
        // sees only the page inside them.
        pdf.setPageMargins(QMarginsF(18, 18, 18, 14), QPageLayout::Millimeter);
        painted = PrintMemos(pdf, data, positions, style);
    }
    if (!painted || file.error() != QFileDevice::NoError || !file.flush()) {
        return fail(file.fileName() + QStringLiteral(": ") + file.errorString());
    }
    file.close();
    // QFile::rename does not replace an existing file, so an older PDF at the path is removed
    // first.
    QFile::remove(path);
    if (!file.rename(path)) {
        return fail(path + QStringLiteral(": ") + file.errorString());
    }
    return true;
}

bool WriteBookPdf(const QString& path, const BroltMemoData& data, const PrintStyle& style,
                  QString* error) {
    // These are the positions 0 to Count() − 1, so the whole book prints in its own order.
    std::vector<std::size_t> all(data.Count());
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = i;
    }
    return WriteMemosPdf(path, data, all, style, error);
}
