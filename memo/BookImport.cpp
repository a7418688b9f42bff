/*
 * Reads CSV, TSV or JSON text from other programs into a SourceBook and merges it into a memo
 * book. Parse drops a UTF-8 byte order mark and refuses text that is not UTF-8. It hands CSV and
 * TSV to the record splitters and FromRows, and JSON to FromJson. Merge checks and encodes every
 * memo through ForBook before the first change, then adds, skips or renames each one. Rows are
 * source line numbers for CSV and TSV and list positions from 1 for JSON; row 0 is the template or
 * the source as a whole.
 */
#include "memo/BookImport.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "memo/BroltMemoData.h"
#include "memo/MemoFormat.h"
#include "support/Collation.h"
#include "support/TextEncoding.h"

namespace book_exchange {

namespace {

using Kind = ImportFault::Kind;

std::string RowName(std::size_t row) {
    return "row " + std::to_string(row);
}

// Row 0 is the template.
std::string Where(std::size_t row) {
    return row == 0 ? "the template" : RowName(row);
}

// Fail always passes inTemplate false; faults found in the template's own texts are built here
// with it set.
ImportFault Fault(Kind kind, std::size_t row, bool inTemplate = false, std::string detail = {}) {
    ImportFault fault;
    fault.kind = kind;
    fault.row = row;
    fault.inTemplate = inTemplate;
    fault.detail = std::move(detail);
    return fault;
}

[[noreturn]] void Fail(Kind kind, std::size_t row, const std::string& what,
                       std::string detail = {}) {
    throw import_error(Fault(kind, row, false, std::move(detail)), what);
}

// The records of CSV text, each with the line it begins on.
std::vector<std::pair<std::vector<std::string>, std::size_t>> CsvRecords(std::string_view text) {
    // `line` counts every LF, including those inside quoted fields, so `recordLine`, set at a
    // record's first byte, is the source line the record begins on.
    std::vector<std::pair<std::vector<std::string>, std::size_t>> records;
    std::vector<std::string> fields;
    std::string field;
    std::size_t line = 1;
    std::size_t recordLine = 1;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the field began with a quote
    bool any = false;        // the record has begun
    auto endField = [&] {
        fields.push_back(std::move(field));
        field.clear();
        wasQuoted = false;
    };
    // An empty line never sets `any`, so it gives no record; a line holding only one comma gives
    // two empty fields.
    auto endRecord = [&] {
        if (any) {
            endField();
            records.emplace_back(std::move(fields), recordLine);
            fields.clear();
        }
        any = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!any) {
            recordLine = line;
        }
        // Inside quotes, a doubled quote is one literal quote and a single one closes the field;
        // commas, CR and LF are kept as text.
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                line += c == '\n';
                field += c;
            }
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;  // CR LF ends the record at its LF
        }
        if (c == '\n' || c == '\r') {
            endRecord();
            ++line;
            continue;
        }
        any = true;
        // A quote opens a quoted field only as the field's first byte and is plain text elsewhere,
        // so a"b stays a"b. After a closing quote, only a comma or a line break may follow.
        if (c == ',') {
            endField();
        } else if (c == '"' && field.empty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
        } else if (wasQuoted) {
            Fail(Kind::TextAfterQuote, recordLine,
                 RowName(recordLine) + ": text after the closing quote of a field");
        } else {
            field += c;
        }
    }
    // Text that ends inside quotes raises, naming the line the record began on.
    if (quoted) {
        Fail(Kind::UnclosedQuote, recordLine,
             RowName(recordLine) + ": a quoted field is not closed");
    }
    endRecord();
    return records;
}

// Undoes the export's escapes \t, \n, \r and \\. Any other escape, or a backslash at the end,
// raises with the row: a\x gives UnknownEscape with x as the detail.
std::string TsvField(std::string_view s, std::size_t row) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size()) {
            Fail(Kind::BackslashAtEnd, row, RowName(row) + ": a backslash ends a field");
        }
        switch (s[i]) {
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                Fail(Kind::UnknownEscape, row,
                     RowName(row) + ": unknown escape \\" + std::string(1, s[i]),
                     std::string(1, s[i]));
        }
    }
    return out;
}

std::vector<std::pair<std::vector<std::string>, std::size_t>> TsvRecords(std::string_view text) {
    std::vector<std::pair<std::vector<std::string>, std::size_t>> records;
    // Blank lines are skipped but still counted, so a row number stays its source line; a CR
    // before the LF is dropped.
    std::size_t line = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view row = text.substr(start, end - start);
        start = end + 1;
        ++line;
        if (row.ends_with('\r')) {
            row.remove_suffix(1);
        }
        if (row.empty()) {
            continue;
        }
        std::vector<std::string> fields;
        // Splits at each tab, and the last field runs to the row's end, as substr with npos takes
        // the rest: a TAB b TAB gives a, b and an empty field.
        for (std::size_t from = 0;;) {
            const std::size_t tab = row.find('\t', from);
            fields.push_back(TsvField(row.substr(from, tab - from), line));
            if (tab == std::string_view::npos) {
                break;
            }
            from = tab + 1;
        }
        records.emplace_back(std::move(fields), line);
    }
    return records;
}

SourceBook FromRows(std::vector<std::pair<std::vector<std::string>, std::size_t>> records,
                    const char* header) {
    SourceBook book;
    std::size_t first = 0;
    // Only a first record of exactly headword and content counts as the header row and is skipped.
    if (!records.empty() && records[0].first.size() == 2 && records[0].first[0] == "headword" &&
        records[0].first[1] == "content") {
        first = 1;
    }
    (void)header;
    for (std::size_t r = first; r < records.size(); ++r) {
        auto& [fields, row] = records[r];
        // Both splitters give each record at least one field, so fields[0] exists; a one-field row
        // is a memo with empty content, and only more than two fields raise.
        if (fields.size() > 2) {
            Fail(Kind::TooManyFields, row,
                 RowName(row) + ": " + std::to_string(fields.size()) +
                     " fields, where a memo has two (headword, content)",
                 std::to_string(fields.size()));
        }
        SourceMemo memo{std::move(fields[0]), fields.size() > 1 ? std::move(fields[1]) : "", row};
        // Only the first data row can be the template, and only when its headword begins with the
        // marker, which is removed; later rows with the marker stay memos.
        if (r == first && memo_format::BeginsWithMarker(memo.headword)) {
            memo.headword.erase(0, memo_format::kTemplateMarker.size());
            book.hasTemplate = true;
            book.templateMemo = std::move(memo);
        } else {
            book.memos.push_back(std::move(memo));
        }
    }
    return book;
}

SourceBook FromJson(std::string_view text) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        Fail(Kind::NotJson, 0, std::string("not JSON: ") + e.what(), std::to_string(e.byte));
    }
    // Row 0 is the template.
    const auto text_of = [](const nlohmann::json& object, const char* key, std::size_t row) {
        // An absent key reads as empty text. A value that is present but not a string, or a holder
        // that is not an object, raises with the row, flagged as the template at row 0.
        if (!object.is_object()) {
            throw import_error(Fault(Kind::NotMemoObject, row, row == 0),
                               Where(row) + ": not an object with \"headword\" and \"content\"");
        }
        const auto it = object.find(key);
        if (it == object.end()) {
            return std::string();
        }
        if (!it->is_string()) {
            throw import_error(Fault(Kind::NotString, row, row == 0, key),
                               Where(row) + ": \"" + key + "\" is not a string");
        }
        return it->get<std::string>();
    };
    if (!json.is_object()) {
        Fail(Kind::NoMemoList, 0, "the JSON is not an object with \"memos\"");
    }
    SourceBook book;
    // A null or absent template gives none, and so does one whose headword and content are both
    // empty.
    if (const auto t = json.find("template"); t != json.end() && !t->is_null()) {
        book.templateMemo = {text_of(*t, "headword", 0), text_of(*t, "content", 0), 0};
        book.hasTemplate =
            !book.templateMemo.headword.empty() || !book.templateMemo.content.empty();
    }
    const auto memos = json.find("memos");
    if (memos == json.end() || !memos->is_array()) {
        Fail(Kind::NoMemoList, 0, "the JSON has no list \"memos\"");
    }
    std::size_t row = 0;
    for (const auto& m : *memos) {
        ++row;
        if (!m.contains("headword")) {
            Fail(Kind::NoHeadword, row, RowName(row) + ": no \"headword\"");
        }
        book.memos.push_back({text_of(m, "headword", row), text_of(m, "content", row), row});
    }
    return book;
}

// A source memo's texts in the book's encoding, checked as the file needs
// them; import_error naming the row where they cannot go in.
std::pair<std::string, std::string> ForBook(const BroltMemoData& data, const SourceMemo& memo,
                                            bool isTemplate) {
    const std::string where = isTemplate ? "the template" : RowName(memo.row);
    const auto fault = [&](Kind kind) { return Fault(kind, memo.row, isTemplate); };
    const memo_format::Check headwordCheck = isTemplate
                                                 ? memo_format::CheckTemplateHeadword(memo.headword)
                                                 : memo_format::CheckHeadword(memo.headword);
    if (headwordCheck) {
        ImportFault f = fault(Kind::HeadwordFlaw);
        f.flaw = headwordCheck.flaw;
        throw import_error(f, where + ": the headword: " + memo_format::Reason(headwordCheck.flaw));
    }
    // CR LF becomes LF before the check, so the content is judged as a memo file would hold it.
    std::string content = memo.content;
    if (content.find('\r') != std::string::npos) {
        content = memo_format::ContentWithLf(content);
    }
    if (const memo_format::Check c = memo_format::CheckContent(content)) {
        ImportFault f = fault(Kind::ContentFlaw);
        f.flaw = c.flaw;
        throw import_error(f, where + ": the content: " + memo_format::Reason(c.flaw));
    }
    content = memo_format::NormalizedContent(content);
    std::pair<std::string, std::string> out;
    cp932::Unencodable bad;
    const char* const name = text_encoding::Name(data.Encoding());
    // Both texts are encoded into the book's encoding; the first character it cannot hold raises
    // Unencodable, carried in the fault and described in the message.
    if (!text_encoding::FromUtf8(data.Encoding(), memo.headword, out.first, &bad) ||
        !text_encoding::FromUtf8(data.Encoding(), content, out.second, &bad)) {
        ImportFault f = fault(Kind::Unencodable);
        f.character = bad.character;
        throw import_error(f, where + ": the book's encoding (" + name +
                                  ") cannot hold the character " +
                                  cp932::DescribeCharacter(bad.character));
    }
    return out;
}

}  // namespace

// The BOM is dropped and the whole text is checked as UTF-8 before any format is read, so each
// reader sees valid UTF-8.
SourceBook Parse(std::string_view text, BookFormat format) {
    if (text.starts_with(text_encoding::kUtf8Bom)) {
        text.remove_prefix(text_encoding::kUtf8Bom.size());
    }
    if (text_encoding::CountInvalidUtf8(text) != 0) {
        Fail(Kind::NotUtf8, 0, "the source is not UTF-8 text");
    }
    switch (format) {
        case BookFormat::Csv:
            return FromRows(CsvRecords(text), "headword,content");
        case BookFormat::Tsv:
            return FromRows(TsvRecords(text), "headword\tcontent");
        case BookFormat::Json:
            return FromJson(text);
        case BookFormat::Markdown:
        case BookFormat::Html:
            break;
    }
    Fail(Kind::NotImportable, 0, "Markdown and HTML are for reading: import CSV, TSV or JSON");
}

ImportReport Merge(BroltMemoData& data, const SourceBook& source, const ImportEdits& edits) {
    // When edits.setMemo is given, each memo goes through it, else straight into the store;
    // setTemplate below works the same way.
    const auto setMemo = [&](std::string_view headword, std::string_view content) {
        edits.setMemo ? edits.setMemo(headword, content) : data.SetMemo(headword, content);
    };
    // Every text checked and encoded before the book changes.
    std::pair<std::string, std::string> tmpl;
    if (source.hasTemplate) {
        tmpl = ForBook(data, source.templateMemo, true);
    }
    std::vector<std::pair<std::string, std::string>> memos;
    memos.reserve(source.memos.size());
    for (const SourceMemo& memo : source.memos) {
        memos.push_back(ForBook(data, memo, false));
    }

    ImportReport report;
    report.putIn.reserve(memos.size() + 1);
    // A new headword is added. An existing one whose stored content equals the new content, as is
    // or with its CR LF turned to LF, counts as same. A differing one goes in under a numbered
    // headword from UniqueHeadword instead of replacing the stored memo. putIn lists each headword
    // written, in order.
    auto put = [&](std::string headword, std::string content) {
        const std::size_t at = data.IndexOf(headword);
        if (at == BroltMemoData::npos) {
            setMemo(headword, content);
            report.putIn.push_back(std::move(headword));
            ++report.added;
        } else if (data.ContentAt(at) == content ||
                   memo_format::ContentWithLf(data.ContentAt(at)) == content) {
            ++report.same;
        } else {
            std::string numbered = memo_format::UniqueHeadword(data, headword);
            setMemo(numbered, content);
            report.putIn.push_back(std::move(numbered));
            ++report.renamed;
        }
    };
    // A book without a template takes the source's. A book with a different template keeps its
    // own, and the source's goes in as a memo through put, under its headword or, when that is
    // empty, under a fixed name in the book's encoding. An equal template changes nothing.
    if (source.hasTemplate) {
        const bool none = data.TemplateHeadword().empty() && data.TemplateContent().empty();
        if (none) {
            edits.setTemplate ? edits.setTemplate(tmpl.first, tmpl.second)
                              : data.SetTemplate(tmpl.first, tmpl.second);
            report.templateSet = true;
        } else if (data.TemplateHeadword() != tmpl.first ||
                   memo_format::ContentWithLf(data.TemplateContent()) != tmpl.second) {
            std::string name = tmpl.first;
            if (name.empty()) {
                text_encoding::FromUtf8(data.Encoding(), "テンプレート", name);
            }
            put(std::move(name), std::move(tmpl.second));
            report.templateKeptAsMemo = true;
        }
    }
    // The memos go in after the template, in source order.
    for (auto& [headword, content] : memos) {
        put(std::move(headword), std::move(content));
    }
    return report;
}

}  // namespace book_exchange
