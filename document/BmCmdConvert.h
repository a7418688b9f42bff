#pragma once

#include <stdexcept>
#include <string>

#include "document/BmCommand.h"
#include "support/TextEncoding.h"

// The book cannot be converted: the memo `headword` (in the book's present
// encoding) holds `character`, which the encoding asked for cannot hold.
// Nothing was changed.
class book_unconvertible : public std::runtime_error {
  public:
    book_unconvertible(std::string headword, TextEncoding from, TextEncoding to,
                       char32_t character);
    const std::string& headword() const noexcept { return headword_; }
    TextEncoding from() const noexcept { return from_; }
    TextEncoding to() const noexcept { return to_; }
    char32_t character() const noexcept { return character_; }

  private:
    std::string headword_;
    TextEncoding from_;
    TextEncoding to_;
    char32_t character_;
};

// Converts every text of the book to another encoding, which its next save
// writes. Undo converts back, which cannot meet a character the first
// encoding cannot hold: every change made after the conversion was undone
// before it.
class BmCmdConvert : public BmCommand {
  public:
    // A UTF-8 book begins with the byte-order mark when `withByteOrderMark`.
    BmCmdConvert(BroltMemoDoc* doc, TextEncoding to, bool withByteOrderMark);
    // Raises book_unconvertible, changing nothing, when a text cannot be held.
    void Do() override;
    void Undo() override;
    // No memo's text changes, only its bytes; see BroltMemoDoc::SaveOwnFile
    // for what this means to a merge.
    void NoteReplaced(MemoBaseNotes&) const override {}

  private:
    TextEncoding fromEncoding;
    bool fromByteOrderMark;
    TextEncoding toEncoding;
    bool toByteOrderMark;
};
