/*
 * Turns a memo book into CSV, TSV, JSON, Markdown or HTML text for a caller's writer. Export picks
 * a per-format writer. Each writer appends to the buffer of one Output and calls Spill after every
 * memo, so the text reaches the writer in pieces of a megabyte or more, and Export's Flush hands
 * on the rest. A Texts per writer gives each text as UTF-8, and the Append helpers escape it for
 * the format.
 */
#include "memo/BookExport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "memo/BroltMemoData.h"
#include "memo/MemoFormat.h"
#include "memo/MemoRecord.h"

namespace book_exchange {

namespace {

// Collects the text and hands it on in pieces of about a megabyte.
class Output {
  public:
    // Keeps a reference to the caller's writer, not a copy, so the Output must not outlive it;
    // Export holds both for the one call.
    explicit Output(const std::function<void(std::string_view)>& sink) : write(sink) {
        buffer.reserve(kPiece + 4096);
    }
    ~Output() = default;

    std::string& Buffer() { return buffer; }
    void Append(std::string_view s) {
        buffer.append(s);
        Spill();
    }
    // Hands the buffer on once it holds at least kPiece bytes, so a single memo of many megabytes
    // goes out as one piece.
    void Spill() {
        if (buffer.size() >= kPiece) {
            Flush();
        }
    }
    // An empty buffer is not handed on, so the writer never receives an empty piece.
    void Flush() {
        if (!buffer.empty()) {
            write(buffer);
            buffer.clear();
        }
    }

  private:
    static constexpr std::size_t kPiece = 1 << 20;
    const std::function<void(std::string_view)>& write;
    std::string buffer;
};

// A memo text as UTF-8, CR LF as LF (content from the edit dialog), and for
// contents without their last line break.
class Texts {
  public:
    explicit Texts(TextEncoding bookEncoding) : encoding(bookEncoding) {}

    std::string_view Headword(std::string_view text) { return Utf8(text); }
    // The view points into `converted` or `lf`, which the next call overwrites, so a headword must
    // be used or copied before its content is asked for. CR LF becomes LF, then one final LF is
    // dropped: a\r\nb\r\n gives a\nb.
    std::string_view Content(std::string_view text) {
        std::string_view s = Utf8(text);
        if (s.find('\r') != std::string_view::npos) {
            lf = memo_format::ContentWithLf(s);
            s = lf;
        }
        if (s.ends_with('\n')) {
            s.remove_suffix(1);
        }
        return s;
    }

  private:
    // Valid UTF-8 text of a UTF-8 book is returned as is, without a copy; anything else, invalid
    // UTF-8 included, goes through ToUtf8 into `converted`.
    std::string_view Utf8(std::string_view text) {
        if (encoding == TextEncoding::Utf8 && text_encoding::CountInvalidUtf8(text) == 0) {
            return text;
        }
        converted = text_encoding::ToUtf8(encoding, text);
        return converted;
    }

    TextEncoding encoding;
    std::string converted;
    std::string lf;
};

// Quotes a field only when it holds a comma, quote, CR or LF, doubling inner quotes: say "hi"
// becomes "say ""hi""". Other fields go out bare.
void AppendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

// Escapes rather than quotes, so each row stays one line; a backslash is doubled so that a typed
// \n reads back as two characters, not as a line break.
void AppendTsvField(std::string& out, std::string_view field) {
    for (const char c : field) {
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
}

void AppendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (const char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char code[8];
                    std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
                    out += code;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void AppendHtml(std::string& out, std::string_view s) {
    for (const char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
}

// A heading's text, its Markdown marks taken literally.
void AppendMarkdownHeading(std::string& out, std::string_view s) {
    // A backslash goes before each listed mark: a_b becomes a\_b.
    for (const char c : s) {
        if (std::string_view("\\`*_[]<>#|").find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c;
    }
}

// A content's lines, none of them taken for a heading.
void AppendMarkdownContent(std::string& out, std::string_view s) {
    // Each line ends with two spaces and LF, a Markdown hard break, and a line starting with #
    // gets a backslash. Looping while start <= size writes the last line, which has no LF after
    // it: for x\ny, start goes 0, 2, then 4 and the loop ends.
    std::size_t start = 0;
    while (start <= s.size()) {
        const std::size_t end = std::min(s.find('\n', start), s.size());
        const std::string_view line = s.substr(start, end - start);
        if (line.starts_with('#')) {
            out += '\\';
        }
        out.append(line);
        out += "  \n";  // a line break of its own, as typed
        start = end + 1;
    }
}

bool HasTemplate(const BroltMemoData& data) {
    return !data.TemplateHeadword().empty() || !data.TemplateContent().empty();
}

// The memos in the order a memo file holds them: a memo that does not begin
// with the template marker leads when the book has no template, so that
// none is read back as the template (the writer's rule, MemoFile.cpp).
std::vector<std::size_t> RowOrder(const BroltMemoData& data) {
    std::vector<std::size_t> order(data.Count());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::size_t lead = 0;
    // Counts the leading memos whose headwords begin with the template marker, since an import
    // takes a first row with the marker as the template.
    while (lead < order.size() && memo_format::BeginsWithMarker(data.HeadwordAt(lead))) {
        ++lead;
    }
    // Moves only the first memo without the marker to the front. With memos 0 and 1 marked, lead
    // is 2 and the order becomes 2, 0, 1, 3. With no leading marker, or with every memo marked,
    // the order stays the store's.
    if (lead != 0 && lead < order.size()) {
        std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(lead),
                    order.begin() + static_cast<std::ptrdiff_t>(lead) + 1);
    }
    return order;
}

// CSV rows end in CR LF and TSV rows in LF. Both start with the header row that the importer
// skips, then the template row when there is one.
void ExportRows(const BroltMemoData& data, bool csv, Output& out) {
    Texts texts(data.Encoding());
    std::string& b = out.Buffer();
    const char* const separator = csv ? "," : "\t";
    const char* const end = csv ? "\r\n" : "\n";
    auto row = [&](std::string_view headword, std::string_view content) {
        if (csv) {
            AppendCsvField(b, headword);
            b += separator;
            AppendCsvField(b, content);
        } else {
            AppendTsvField(b, headword);
            b += separator;
            AppendTsvField(b, content);
        }
        b += end;
        out.Spill();
    };
    b += std::string("headword") + separator + "content" + end;
    if (HasTemplate(data)) {
        const std::string headword = std::string(memo_format::kTemplateMarker) +
                                     std::string(texts.Headword(data.TemplateHeadword()));
        row(headword, texts.Content(data.TemplateContent()));
    }
    for (const std::size_t i : RowOrder(data)) {
        // Copied because converting the content reuses the buffer that the headword view points
        // into.
        const std::string headword(texts.Headword(data.HeadwordAt(i)));
        row(headword, texts.Content(data.ContentAt(i)));
    }
}

// Writes the template object even when it is empty, and the memos in store index order. Each
// headword is appended before its content is converted, as Texts requires.
void ExportJson(const BroltMemoData& data, Output& out) {
    Texts texts(data.Encoding());
    std::string& b = out.Buffer();
    b += "{\"template\": {\"headword\": ";
    AppendJsonString(b, texts.Headword(data.TemplateHeadword()));
    b += ", \"content\": ";
    AppendJsonString(b, texts.Content(data.TemplateContent()));
    b += "},\n\"memos\": [";
    for (std::size_t i = 0; i < data.Count(); ++i) {
        b += i == 0 ? "\n" : ",\n";
        b += "{\"headword\": ";
        AppendJsonString(b, texts.Headword(data.HeadwordAt(i)));
        b += ", \"content\": ";
        AppendJsonString(b, texts.Content(data.ContentAt(i)));
        b += '}';
        out.Spill();
    }
    b += "\n]}\n";
}

// An empty content adds nothing, where AppendMarkdownContent would write one empty line.
void ExportMarkdown(const BroltMemoData& data, std::string_view title, Output& out) {
    Texts texts(data.Encoding());
    std::string& b = out.Buffer();
    b += "# ";
    AppendMarkdownHeading(b, title);
    b += "\n";
    for (std::size_t i = 0; i < data.Count(); ++i) {
        b += "\n## ";
        AppendMarkdownHeading(b, texts.Headword(data.HeadwordAt(i)));
        b += "\n\n";
        const std::string_view content = texts.Content(data.ContentAt(i));
        if (!content.empty()) {
            AppendMarkdownContent(b, content);
        }
        out.Spill();
    }
}

// Makes two passes over the memos: the contents list links to #m1..#mN by store index, and the
// sections carry the same ids. The pre-wrap style keeps line breaks, so contents are only escaped.
void ExportHtml(const BroltMemoData& data, std::string_view title, Output& out) {
    Texts texts(data.Encoding());
    std::string& b = out.Buffer();
    b += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    AppendHtml(b, title);
    b += "</title>\n<style>\n"
         "body { font-family: sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em; }\n"
         ".content { white-space: pre-wrap; }\n"
         "nav ol { columns: 3; }\n"
         "</style>\n</head>\n<body>\n<h1>";
    AppendHtml(b, title);
    b += "</h1>\n<nav>\n<h2>目次</h2>\n<ol>\n";
    for (std::size_t i = 0; i < data.Count(); ++i) {
        b += "<li><a href=\"#m" + std::to_string(i + 1) + "\">";
        AppendHtml(b, texts.Headword(data.HeadwordAt(i)));
        b += "</a></li>\n";
        out.Spill();
    }
    b += "</ol>\n</nav>\n<main>\n";
    for (std::size_t i = 0; i < data.Count(); ++i) {
        b += "<section id=\"m" + std::to_string(i + 1) + "\">\n<h2>";
        AppendHtml(b, texts.Headword(data.HeadwordAt(i)));
        b += "</h2>\n<div class=\"content\">";
        AppendHtml(b, texts.Content(data.ContentAt(i)));
        b += "</div>\n</section>\n";
        out.Spill();
    }
    b += "</main>\n</body>\n</html>\n";
}

}  // namespace

// Lower-cases byte by byte, so JSON and Md match; `format` is left untouched when no name matches.
bool ParseFormat(std::string_view name, BookFormat& format) {
    std::string lower;
    for (const char c : name) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static const std::pair<const char*, BookFormat> names[] = {
        {"csv", BookFormat::Csv},     {"tsv", BookFormat::Tsv},
        {"json", BookFormat::Json},   {"markdown", BookFormat::Markdown},
        {"md", BookFormat::Markdown}, {"html", BookFormat::Html},
        {"htm", BookFormat::Html},
    };
    for (const auto& [n, f] : names) {
        if (lower == n) {
            format = f;
            return true;
        }
    }
    return false;
}

bool FormatOfPath(std::string_view path, BookFormat& format) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot > 0 && ParseFormat(name.substr(dot + 1), format);
}

bool Importable(BookFormat format) {
    return format == BookFormat::Csv || format == BookFormat::Tsv || format == BookFormat::Json;
}

// Flush hands on what the last Spill left, including a whole book smaller than one piece.
void Export(const BroltMemoData& data, BookFormat format, std::string_view title,
            const std::function<void(std::string_view)>& write) {
    Output out(write);
    switch (format) {
        case BookFormat::Csv:
            ExportRows(data, true, out);
            break;
        case BookFormat::Tsv:
            ExportRows(data, false, out);
            break;
        case BookFormat::Json:
            ExportJson(data, out);
            break;
        case BookFormat::Markdown:
            ExportMarkdown(data, title, out);
            break;
        case BookFormat::Html:
            ExportHtml(data, title, out);
            break;
    }
    out.Flush();
}

}  // namespace book_exchange
