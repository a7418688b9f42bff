#pragma once

// Copies a whole memo to the clipboard, as Ctrl+C in the list does: its
// headword, then its content, lines broken by LF. A memo of tens of
// megabytes takes the better part of a second to decode: it is decoded a
// slice at a time between the window's events, so the window never waits
// on it, and the clipboard takes it once it is whole. The memo is copied as
// it was when asked (a snapshot of the book); a copy asked meanwhile
// replaces it. A small memo is copied at once.

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <string>
#include <string_view>

#include "memo/MemoSnapshot.h"

class BroltMemoData;

// The text the clipboard gets for a memo, whole.
QString MemoClipboardText(std::string_view headword, std::string_view content,
                          TextEncoding encoding);

class MemoCopy : public QObject {
    Q_OBJECT
  public:
    explicit MemoCopy(QObject* parent);

    // Copies memo `row` of `store` as it is now; true when the clipboard
    // has it already, false when it will (Copied).
    bool Start(const BroltMemoData& store, std::size_t row);
    // Drops a copy on its way (something else was copied).
    void Cancel();
    bool Busy() const { return timer.isActive(); }

    // Bytes decoded at a time: a few milliseconds' work.
    static constexpr std::size_t kSliceBytes = 1 << 20;

  signals:
    // The clipboard holds what was asked last, or a copy was dropped.
    void Copied();

  private:
    void Step();

    MemoSnapshot book;
    // The headword, a line break and the content, in the snapshot; the part
    // being decoded, and how many of its bytes are.
    std::string_view parts[3];
    std::size_t part = 0;
    std::size_t done = 0;
    QString text;
    std::u16string decoded;
    QTimer timer;
};
