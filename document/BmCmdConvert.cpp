/*
 * Conversion command: Do asks the store to convert every text and turns a refusal into
 * book_unconvertible, naming the refused memo and character. Undo converts back to the encoding
 * and byte-order-mark setting read when the command was made.
 */
#include "document/BmCmdConvert.h"

#include "document/BroltMemoDoc.h"

book_unconvertible::book_unconvertible(std::string headword, TextEncoding from, TextEncoding to,
                                       char32_t character)
    : std::runtime_error(std::string("the book cannot be converted to ") + text_encoding::Name(to) +
                         ": the memo \"" + text_encoding::ToUtf8(from, headword) + "\" holds " +
                         cp932::DescribeCharacter(character)),
      headword_(std::move(headword)),
      from_(from),
      to_(to),
      character_(character) {}

BmCmdConvert::BmCmdConvert(BroltMemoDoc* doc, TextEncoding to, bool withByteOrderMark)
    : BmCommand(doc),
      fromEncoding(doc->Data().Encoding()),
      fromByteOrderMark(doc->Data().ByteOrderMark()),
      toEncoding(to),
      toByteOrderMark(withByteOrderMark) {}

void BmCmdConvert::Do() {
    std::string refused;
    cp932::Unencodable bad;
    if (!document->Data().ConvertTo(toEncoding, toByteOrderMark, &refused, &bad)) {
        throw book_unconvertible(std::move(refused), fromEncoding, toEncoding, bad.character);
    }
    // Reached only after a conversion that succeeded, so a refusal leaves the modified flag alone.
    BmCommand::Do();
}

void BmCmdConvert::Undo() {
    std::string refused;
    if (!document->Data().ConvertTo(fromEncoding, fromByteOrderMark, &refused)) {
        // Only if a change after the conversion were still in the book.
        throw std::logic_error("the conversion cannot be undone");
    }
    BmCommand::Undo();
}
