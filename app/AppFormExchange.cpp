// The book leaving the window and coming in: printing, PDF, export to the
// text formats of other programs and import from them.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStatusBar>

#include <algorithm>
#include <exception>
#include <iterator>

#include "app/AppForm.h"
#include "app/DocumentFlow.h"
#include "app/MemoBrowser.h"
#include "memo/BookExport.h"
#include "memo/BookImport.h"
#include "memo/MemoFormat.h"
#include "support/Message.h"
#include "support/TextEncoding.h"
#include "ui/BookPrint.h"
#include "ui/MessageBoxes.h"
#include "ui/PathName.h"
#include "ui/Settings.h"
#include "ui/WaitCursor.h"

namespace {

// Why a source cannot be imported, in the window's language: where (the row
// of a CSV or TSV file, the memo of a JSON list, the template) and what.
QString ImportFaultText(const ImportFault& f, BookFormat format, TextEncoding encoding) {
    using Kind = ImportFault::Kind;
    // The place stays empty when the fault is neither in the template nor tied to a row above
    // zero, so the text is then the reason alone.
    QString where;
    if (f.inTemplate) {
        where = "テンプレート: ";
    } else if (f.row > 0) {
        where = (format == BookFormat::Json ? QString("%1 番目のメモ: ") : QString("%1 行目: "))
                    .arg(f.row);
    }
    // The detail string fills a different gap for each kind: the position for NotJson, the escape
    // letter, the field count, or the name of a key.
    const QString detail = QString::fromStdString(f.detail);
    QString what;
    // Each kind sets only `what`. A kind with no case here leaves it empty, so the message is just
    // the place.
    switch (f.kind) {
        case Kind::NotUtf8:
            what = "UTF-8 のテキストではありません。";
            break;
        case Kind::NotImportable:
            what = "Markdown と HTML は取り込めません (CSV、TSV、JSON を取り込めます)。";
            break;
        case Kind::NotJson:
            what = QString("JSON として読めません (%1 バイト目)。").arg(detail);
            break;
        case Kind::NoMemoList:
            what = "JSON に一覧 \"memos\" がありません。";
            break;
        case Kind::UnclosedQuote:
            what = "引用符で始まる欄が閉じていません。";
            break;
        case Kind::TextAfterQuote:
            what = "欄を閉じる引用符の後に文字があります。";
            break;
        case Kind::BackslashAtEnd:
            what = "欄が \\ 一つで終わっています。";
            break;
        case Kind::UnknownEscape:
            what = QString("知らないエスケープ \\%1 があります。").arg(detail);
            break;
        case Kind::TooManyFields:
            // Here the detail is the number of fields found on the row. The text says a row may
            // hold at most two, the headword and the content.
            what = QString("欄が %1 個あります (見出し語と内容の 2 個まで)。").arg(detail);
            break;
        case Kind::NotMemoObject:
            what = "\"headword\" と \"content\" を持つオブジェクトではありません。";
            break;
        case Kind::NotString:
            what = QString("\"%1\" が文字列ではありません。").arg(detail);
            break;
        case Kind::NoHeadword:
            what = "\"headword\" がありません。";
            break;
        case Kind::HeadwordFlaw:
            what = "見出し語: " + QString::fromStdString(memo_format::Reason(f.flaw));
            break;
        case Kind::ContentFlaw:
            what = "内容: " + QString::fromStdString(memo_format::Reason(f.flaw));
            break;
        case Kind::Unencodable:
            // The book's encoding is named and the offending character described, so the user sees
            // which character the book cannot hold.
            what = QString("このブックの文字コード (%1) では %2 を保存できません。")
                       .arg(text_encoding::Name(encoding),
                            QString::fromStdString(cp932::DescribeCharacter(f.character)));
            break;
    }
    // For example, a CSV fault on row 3 reads "3 行目: " followed by the reason, while the same
    // fault in a JSON list names the third memo instead.
    return where + what;
}

// How long the import's report stays in the status bar.
constexpr int kReportMs = 15000;

// Filters come as label|pattern pairs. Index 0 is the PDF pair, which ExportPdfItemClick relies on
// when it adds ".pdf" to a bare name.
constexpr char kPdfFilter[] = "PDF ファイル (*.pdf)|*.pdf|すべて (*)|*";
// In the order of BookFormat.
constexpr char kExportFilter[] =
    "CSV (*.csv)|*.csv|TSV (*.tsv)|*.tsv|JSON (*.json)|*.json|Markdown (*.md)|*.md|"
    "HTML (*.html)|*.html";
// This list is indexed by the filter the user picked, so its order must match kExportFilter and
// BookFormat. ExportItemClick clamps the index to its size.
constexpr const char* kExportExtensions[] = {".csv", ".tsv", ".json", ".md", ".html"};
// The last entry lets any file be picked. Such a file is then refused by the extension check in
// ImportItemClick, not by the dialog.
constexpr char kImportFilter[] =
    "CSV・TSV・JSON (*.csv;*.tsv;*.json)|*.csv;*.tsv;*.json|CSV (*.csv)|*.csv|"
    "TSV (*.tsv)|*.tsv|JSON (*.json)|*.json|すべて (*)|*";

// Only the last path component goes into the main text of messages; the full path goes into their
// detail.
QString FileNameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

// `path` with its extension replaced by `extension` (".pdf").
QString WithExtension(const std::string& path, const char* extension) {
    // completeBaseName drops only the last suffix, so "book.v2.bm" becomes "book.v2.pdf" in the
    // same directory.
    const QFileInfo file(FromPath(path));
    return file.dir().filePath(file.completeBaseName() + QString::fromLatin1(extension));
}

}  // namespace

// Used both as the heading of printed and exported output and in the print job. An untitled book
// gets the Untitled message.
QString TBroltMemoAppForm::BookTitle() const {
    return memoDoc.FileName().empty() ? QString::fromStdString(Message(MessageId::Untitled))
                                      : FileNameOf(FromPath(memoDoc.FileName()));
}

// Options are offered only for what exists: the selected memo if a row is selected, the hits if
// the search has any, and all memos always. `positions` is refilled only when this returns true.
bool TBroltMemoAppForm::ChooseMemosToPrint(const QString& question,
                                           std::vector<std::size_t>& positions) {
    enum Which { Selected, Hits, All };
    std::vector<Which> offered;
    QStringList labels;
    const int selected = browser->SelectedRow();
    // Held by reference; the rows are copied into `positions` only once Hits is chosen.
    const std::vector<int>& hits = browser->Hits().Rows(memoDoc.Data());
    if (selected >= 0) {
        offered.push_back(Selected);
        labels << "選択中のメモ";
    }
    if (!hits.empty()) {
        offered.push_back(Hits);
        labels << QString("検索にヒットしたメモ (%1 件)").arg(hits.size());
    }
    offered.push_back(All);
    labels << QString("すべてのメモ (%1 件)").arg(memoDoc.Data().Count());
    Which which = All;
    // With All as the only option, nobody is asked and every memo is returned.
    if (offered.size() > 1) {
        labels << "キャンセル";
        // Cancel is appended last, so its index equals the number of real options. With a
        // selection, hits and all, cancel is 3. The last real option, All, is passed as cancel -
        // 1.
        const int cancel = static_cast<int>(offered.size());
        const int answer = ShowChoice(this, question, QString(), labels, cancel - 1, cancel);
        // Any answer that is not a real option, negative or the cancel index itself, counts as
        // cancelling.
        if (answer < 0 || answer >= cancel) {
            return false;
        }
        // The answer goes through `offered` because a missing option shifts the indexes: with no
        // selection, answer 0 means Hits.
        which = offered[static_cast<std::size_t>(answer)];
    }
    positions.clear();
    switch (which) {
        case Selected:
            positions.push_back(static_cast<std::size_t>(selected));
            break;
        case Hits:
            positions.assign(hits.begin(), hits.end());
            break;
        case All:
            // All means positions 0 to Count() - 1 in book order.
            positions.resize(memoDoc.Data().Count());
            for (std::size_t i = 0; i < positions.size(); ++i) {
                positions[i] = i;
            }
            break;
    }
    return true;
}

namespace {

// Both fonts start as the window font and are overridden by descriptors 0 (headword) and 1
// (content), the same settings ApplyFonts reads. An unset descriptor falls back to the window
// font's own string.
PrintStyle WindowPrintStyle(const QFont& windowFont, const QString& title) {
    PrintStyle style{title, windowFont, windowFont};
    StringToFont(ReadFontDescriptor(0, FontToString(windowFont)), style.headwordFont);
    StringToFont(ReadFontDescriptor(1, FontToString(windowFont)), style.contentFont);
    return style;
}

}  // namespace

void TBroltMemoAppForm::PrintItemClick() {
    std::vector<std::size_t> positions;
    if (!ChooseMemosToPrint("どのメモを印刷しますか？", positions)) {
        return;
    }
    const PrintStyle style = WindowPrintStyle(font(), BookTitle());
    const BroltMemoData& book = memoDoc.Data();
    // The callback holds `book`, `positions` and `style` by reference, so it must only be run
    // while this method is still on the stack.
    Seam().Print(this, BookTitle(), [&](QPagedPaintDevice& device) {
        // The busy cursor covers only the painting, not the print dialog before it.
        WaitCursor cursor;
        return PrintMemos(device, book, positions, style);
    });
}

void TBroltMemoAppForm::ExportPdfItemClick() {
    std::vector<std::size_t> positions;
    if (!ChooseMemosToPrint("どのメモを PDF に書き出しますか？", positions)) {
        return;
    }
    // The proposed name sits beside the book file with ".pdf"; an untitled book proposes none.
    const QString preset =
        memoDoc.FileName().empty() ? QString() : WithExtension(memoDoc.FileName(), ".pdf");
    int filter = 0;
    QString chosen = Seam().GetSaveFileName(this, preset, kPdfFilter, &filter);
    if (chosen.isEmpty()) {
        return;
    }
    // A bare name gets ".pdf" only under the PDF filter; under "すべて" it is kept as typed.
    if (filter == 0 && QFileInfo(chosen).suffix().isEmpty()) {
        chosen += ".pdf";
    }
    QString error;
    bool written;
    {
        // The block ends the wait cursor before any message box appears.
        WaitCursor cursor;
        written = WriteMemosPdf(chosen, memoDoc.Data(), positions,
                                WindowPrintStyle(font(), BookTitle()), &error);
    }
    if (!written) {
        ShowMessageText(this,
                        QString("「%1」に PDF を書き出せませんでした。").arg(FileNameOf(chosen)),
                        MB_ICONEXCLAMATION, error);
        return;
    }
    statusBar()->showMessage(QString("「%1」に書き出しました。").arg(FileNameOf(chosen)),
                             kReportMs);
}

void TBroltMemoAppForm::ExportItemClick() {
    const QString preset =
        memoDoc.FileName().empty() ? QString() : WithExtension(memoDoc.FileName(), ".csv");
    int filter = 0;
    QString chosen = Seam().GetSaveFileName(this, preset, kExportFilter, &filter);
    if (chosen.isEmpty()) {
        return;
    }
    // The extension names the format; without one, the filter chosen does.
    BookFormat format;
    // A known extension decides the format even if another filter was picked. Otherwise the filter
    // index does. For example, filter 2 gives JSON and appends ".json" to a bare name, while
    // "notes.txt" keeps its suffix.
    if (!book_exchange::FormatOfPath(ToPath(chosen), format)) {
        filter = std::clamp(filter, 0, static_cast<int>(std::size(kExportExtensions)) - 1);
        format = static_cast<BookFormat>(filter);
        if (QFileInfo(chosen).suffix().isEmpty()) {
            chosen += kExportExtensions[filter];
        }
    }
    // Written beside the name and renamed into place: a failure leaves the
    // file that was there.
    QSaveFile file(chosen);
    // This stays false when open fails, so the message below shows the file's errorString.
    bool written = false;
    {
        WaitCursor cursor;
        if (file.open(QIODevice::WriteOnly)) {
            try {
                book_exchange::Export(memoDoc.Data(), format, BookTitle().toStdString(),
                                      [&file](std::string_view piece) {
                                          file.write(piece.data(),
                                                     static_cast<qint64>(piece.size()));
                                      });
                written = file.commit();
            } catch (const std::exception& e) {
                // Cancelling leaves any existing file as it was. The method returns at once
                // because ShowException has already told the user.
                file.cancelWriting();
                ShowException(this, e);
                return;
            }
        }
    }
    if (!written) {
        ShowMessageText(this, QString("「%1」に書き出せませんでした。").arg(FileNameOf(chosen)),
                        MB_ICONEXCLAMATION, chosen + "\n" + file.errorString());
        return;
    }
    statusBar()->showMessage(QString("「%1」に書き出しました。").arg(FileNameOf(chosen)),
                             kReportMs);
}

// The format is checked and the whole file is read before anything is submitted, so every refusal
// up to SubmitImport leaves the book unchanged.
void TBroltMemoAppForm::ImportItemClick() {
    const QString chosen = Seam().GetOpenFileName(this, kImportFilter);
    if (chosen.isEmpty()) {
        return;
    }
    const QString refused =
        QString("「%1」を取り込めません。メモ帳は変更していません。").arg(FileNameOf(chosen));
    BookFormat format;
    // The decision rests on the extension alone; a .csv file with other contents fails later, in
    // Parse.
    if (!book_exchange::FormatOfPath(ToPath(chosen), format) ||
        !book_exchange::Importable(format)) {
        ShowMessageText(this, refused, MB_ICONEXCLAMATION,
                        chosen + "\n取り込めるのは CSV (.csv)・TSV (.tsv)・JSON (.json) です。");
        return;
    }
    QFile file(chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessageText(this, refused, MB_ICONEXCLAMATION, chosen + "\n" + file.errorString());
        return;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ShowMessageText(this, refused, MB_ICONEXCLAMATION, chosen + "\n" + file.errorString());
        return;
    }
    file.close();

    // The memo being read stays selected; undo shows it again too.
    if (browser->SelectedRow() >= 0) {
        memoDoc.SetHeadwordToSelect(LargeString(
            memoDoc.Data().HeadwordAt(static_cast<std::size_t>(browser->SelectedRow()))));
    }
    book_exchange::ImportReport report;
    try {
        WaitCursor cursor;
        // Parse runs inside the try, so faults in the text and failures of the submit are handled
        // in one place. import_error is caught first so that its located fault gets the detailed
        // text.
        report = memoDoc.SubmitImport(
            book_exchange::Parse(std::string_view(text.constData(), text.size()), format));
    } catch (const import_error& e) {
        ShowMessageText(
            this, refused, MB_ICONEXCLAMATION,
            chosen + "\n" + ImportFaultText(e.fault(), format, memoDoc.Data().Encoding()));
        return;
    } catch (const std::exception& e) {
        ShowException(this, e);
        return;
    }
    // The search is run again before the book is shown, so its hits include the added memos.
    browser->RerunSearch();
    browser->ShowBook(false);

    // The report always states the count added. The counts of unchanged and renamed memos and the
    // template are appended only when they apply; for example, 5 added and 2 already there gives
    // two sentences.
    QString told = QString("「%1」から %2 件のメモを追加しました。")
                       .arg(FileNameOf(chosen))
                       .arg(report.putIn.size());
    if (report.same > 0) {
        told += QString("同じ内容ですでにあった %1 件はそのままです。").arg(report.same);
    }
    if (report.renamed > 0) {
        told +=
            QString("見出しが同じで内容の違う %1 件は番号を付けて加えました。").arg(report.renamed);
    }
    if (report.templateSet) {
        told += "テンプレートを設定しました。";
    }
    statusBar()->showMessage(told, kReportMs);
}
