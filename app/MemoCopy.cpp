/*
 * Turns a memo's headword, a line break and its content into one clipboard string with LF line
 * breaks. MemoClipboardText does it in one call, and Start uses it for a memo of at most
 * kSliceBytes. A larger memo is read from a snapshot by Step, which a zero-interval timer calls
 * once per slice so events run in between, until all three parts are appended and the clipboard is
 * set.
 */
#include "app/MemoCopy.h"

#include <QClipboard>
#include <QGuiApplication>

#include <iterator>

#include "memo/BroltMemoData.h"

namespace {

// Appends `bytes` decoded, lines broken by LF as WithLf breaks them (a
// line or paragraph separator, and CR LF, become LF), also across appends.
void AppendWithLf(QString& text, std::string_view bytes, TextEncoding encoding,
                  std::u16string& decoded) {
    text_encoding::DecodeInto(encoding, bytes, decoded);
    qsizetype end = text.size();
    // Sized for every decoded unit; dropped CRs only shrink it, and the last resize trims the
    // unused tail.
    text.resize(end + static_cast<qsizetype>(decoded.size()));
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (char16_t c : decoded) {
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            c = u'\n';
        }
        // A CR ending the previous append is overwritten by the LF, so "a\r" then "\nb" gives
        // "a\nb" even when the pair is split between slices.
        if (c == u'\n' && end > 0 && out[end - 1] == u'\r') {
            --end;
        }
        out[end++] = c;
    }
    text.resize(end);
}

// Room for a memo: never more UTF-16 units than bytes.
QString Reserved(std::size_t bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes + 1));
    return text;
}

}  // namespace

QString MemoClipboardText(std::string_view headword, std::string_view content,
                          TextEncoding encoding) {
    QString text = Reserved(headword.size() + 1 + content.size());
    std::u16string decoded;
    AppendWithLf(text, headword, encoding, decoded);
    AppendWithLf(text, "\n", encoding, decoded);
    AppendWithLf(text, content, encoding, decoded);
    return text;
}

MemoCopy::MemoCopy(QObject* parent) : QObject(parent) {
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, &MemoCopy::Step);
}

void MemoCopy::Cancel() {
    if (timer.isActive()) {
        timer.stop();
        text = QString();
        book = {};
        emit Copied();
    }
}

bool MemoCopy::Start(const BroltMemoData& store, std::size_t memo) {
    const std::string_view headword = store.HeadwordAt(memo);
    const std::string_view content = store.ContentAt(memo);
    // With kSliceBytes at 1 MiB, a 10-byte headword with 1,048,566 bytes of content is copied at
    // once; Cancel comes first, so a slower copy still under way cannot later overwrite this one.
    if (headword.size() + content.size() <= kSliceBytes) {
        Cancel();
        QGuiApplication::clipboard()->setText(
            MemoClipboardText(headword, content, store.Encoding()));
        return true;
    }
    timer.stop();
    book = store.Snapshot();
    // The parts view the snapshot's bytes, not the store's, so edits to the store meanwhile do not
    // reach the copy.
    parts[0] = book.HeadwordAt(memo);
    parts[1] = "\n";
    parts[2] = book.ContentAt(memo);
    part = 0;
    done = 0;
    text = Reserved(headword.size() + 1 + content.size());
    timer.start();
    return false;
}

void MemoCopy::Step() {
    // A slice of the part, ending at a character boundary.
    const std::string_view rest = parts[part].substr(done);
    // Cutting at a character boundary keeps a multibyte character whole; the cut bytes start the
    // next slice.
    const std::size_t slice = rest.size() <= kSliceBytes ? rest.size()
                                                         : text_encoding::CharBoundaryAtOrBefore(
                                                               book.Encoding(), rest, kSliceBytes);
    AppendWithLf(text, rest.substr(0, slice), book.Encoding(), decoded);
    done += slice;
    if (done == parts[part].size()) {
        ++part;
        done = 0;
    }
    if (part < std::size(parts)) {
        return;
    }
    timer.stop();
    QGuiApplication::clipboard()->setText(text);
    text.clear();
    book = {};
    decoded = std::u16string();
    emit Copied();
}
