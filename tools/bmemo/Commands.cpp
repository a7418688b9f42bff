#include "Commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <future>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>

#include "document/BroltMemoDoc.h"
#include "memo/BookImport.h"
#include "memo/BookLock.h"
#include "memo/MatchMode.h"
#include "memo/MemoMerge.h"
#include "memo/RomajiDictionary.h"
#include "memo/RomajiSearch.h"
#include "memo/SafeSave.h"
#include "support/Cp932.h"
#include "support/FileDescriptor.h"
#include "support/FileError.h"
#include "support/PathString.h"
#include "support/SafeWrite.h"
#include "support/TextEncoding.h"

#include "Texts.h"

namespace bmemo {
namespace {

// "PATH: message (the reason)" for a failure about a file. `shown` names the
// file as the user knows it, where that is not the file the failure names.
Failure FileFailure(Context& c, const std::string& path, const std::exception& e,
                    const std::string& shown = {}) {
    if (const auto* f = dynamic_cast<const file_error*>(&e)) {
        return Failure(FileFailureText(shown.empty() ? f->path() : shown, *f));
    }
    const std::string& name = shown.empty() ? path : shown;
    if (const auto* u = dynamic_cast<const book_unwritable*>(&e)) {
        return Failure(UnwritableText(name, *u, c.text.ToTerminal(u->headword())));
    }
    return Failure(name + ": " + e.what());
}

void Warn(Context& c, const std::string& text) {
    c.err << "bmemo: " << Say(Text::Warning) << text << '\n';
}

// Opens the book, whose encoding the terminal's texts take from then on;
// warns on standard error when duplicate records were merged. Messages name
// it `shown` where given.
void Open(Context& c, BroltMemoDoc& doc, const std::string& path, MemoLoadReport* report = nullptr,
          const std::string& shown = {}) {
    std::size_t duplicates = 0;
    try {
        duplicates = doc.Open(path, report);
    } catch (const std::runtime_error& e) {
        throw FileFailure(c, path, e, shown);
    }
    c.text.UseBook(doc.Data().Encoding());
    if (duplicates > 0) {
        Warn(c, Say(Text::DuplicatesMerged,
                    {shown.empty() ? path : shown, std::to_string(duplicates)}));
    }
}

// A headword argument that must name a stored memo.
std::string StoredHeadword(Context& c, const BroltMemoDoc& doc, const std::string& path,
                           const std::string& argument) {
    std::string headword = c.text.FromTerminal(argument, Say(Text::Headword));
    if (!doc.Exists(headword)) {
        throw Failure(Say(Text::NoSuchHeadword, {path, argument}));
    }
    return headword;
}

std::string ReadInput(Context& c) {
    std::string input{std::istreambuf_iterator<char>(c.in), std::istreambuf_iterator<char>()};
    if (c.in.bad()) {
        throw Failure(Say(Text::InputNotRead));
    }
    return input;
}

// Saves through the document, as the window does: over the book's own file
// the previous version becomes the backup (none for a new book). A book the
// file cannot hold, a read-only one and a failed write are refused there.
void Save(Context& c, BroltMemoDoc& doc, const std::string& path) {
    try {
        doc.Save(path, false);
    } catch (const std::exception& e) {
        throw FileFailure(c, path, e);
    }
}

// Takes the writers' lock of the book (see BookLock.h).
std::unique_ptr<BookLock> Lock(Context& c, const std::string& path) {
    try {
        return std::make_unique<BookLock>(path);
    } catch (const std::exception& e) {
        throw FileFailure(c, path, e);
    }
}

std::string ConflictText(Context& c, const MergeConflict& conflict) {
    using Kind = MergeConflict::Kind;
    const std::string headword = c.text.ToTerminal(conflict.headword);
    const std::string theirs = c.text.ToTerminal(conflict.theirsHeadword);
    switch (conflict.kind) {
        case Kind::BothChanged:
            return Say(Text::BothChanged, {headword, theirs});
        case Kind::BothAdded:
            return Say(Text::BothAdded, {headword, theirs});
        case Kind::OursChangedTheirsDeleted:
            return Say(Text::OursChangedTheirsDeleted, {headword});
        case Kind::OursDeletedTheirsChanged:
            return Say(Text::OursDeletedTheirsChanged, {headword});
        case Kind::Template:
            return Say(Text::TemplateChanged, {theirs});
        case Kind::UnreadTail:
            return Say(Text::UnreadTailChanged);
    }
    return {};
}

// One line on standard error per conflict of a merge.
void ReportConflicts(Context& c, const std::string& path, const MergeReport& report) {
    for (const MergeConflict& conflict : report.conflicts) {
        c.err << "bmemo: " << Say(Text::Conflict) << path << ": " << ConflictText(c, conflict)
              << '\n';
    }
}

// Saves an edited book over its own file. The lock keeps our writers out
// since the book was read; a program without it may still have written the
// file meanwhile, and its changes are merged rather than lost.
void SaveEdited(Context& c, BroltMemoDoc& doc, const std::string& path) {
    if (doc.FileName().empty()) {
        Save(c, doc, path);  // a new book
        return;
    }
    BroltMemoDoc::SaveOutcome outcome;
    try {
        outcome = doc.SaveOwnFile(ConflictChoice::KeepBoth);
    } catch (const std::exception& e) {
        throw FileFailure(c, path, e);
    }
    switch (outcome.status) {
        case BroltMemoDoc::SaveStatus::Saved:
        case BroltMemoDoc::SaveStatus::Conflicts:  // not with a choice given
            break;
        case BroltMemoDoc::SaveStatus::Merged:
            Warn(c, Say(Text::ChangedMeanwhile, {path}));
            ReportConflicts(c, path, outcome.merge);
            break;
        case BroltMemoDoc::SaveStatus::NeedsName:
            Warn(c, Say(Text::DeletedMeanwhile, {path}));
            Save(c, doc, path);
            break;
    }
}

// An editing command: reads the book, changes it and writes it back, all
// while holding the writers' lock, so that editors of one book take turns.
// A new book is in the encoding --encoding names (Shift-JIS by default); a
// book that exists keeps its own, and an --encoding that differs is refused
// rather than taken for a conversion.
void Edit(Context& c, const std::string& path, bool mayCreate,
          const std::function<void(BroltMemoDoc&)>& change) {
    const auto lock = Lock(c, path);
    BroltMemoDoc doc;
    std::error_code ec;
    if (!mayCreate ||
        std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) {
        Open(c, doc, path);
        if (c.encoding && *c.encoding != doc.Data().Encoding()) {
            throw Failure(Say(Text::EncodingDiffers,
                              {path, text_encoding::Name(doc.Data().Encoding()),
                               *c.encoding == TextEncoding::Utf8 ? "utf-8" : "cp932"}));
        }
    } else {
        doc.Data().SetEncoding(c.encoding.value_or(TextEncoding::Cp932));
        c.text.UseBook(doc.Data().Encoding());
    }
    change(doc);
    SaveEdited(c, doc, path);
}

void List(Context& c, const Arguments& a) {
    BroltMemoDoc doc;
    Open(c, doc, a[0]);
    const BroltMemoData& data = doc.Data();
    for (std::size_t i = 0; i < data.Count(); ++i) {
        c.out << c.text.ToTerminal(data.HeadwordAt(i)) << '\n';
    }
}

void Show(Context& c, const Arguments& a) {
    BroltMemoDoc doc;
    Open(c, doc, a[0]);
    c.out << c.text.ToTerminal(doc.Content(StoredHeadword(c, doc, a[0], a[1])));
}

// Exit status 1 when no memo holds the text, as grep.
void Find(Context& c, const Arguments& a) {
    // The romaji dictionary loads while the book does.
    RomajiLoadFailure failure;
    std::future<std::shared_ptr<RomajiDictionary>> dictionary;
    if (c.romaji) {
        dictionary = std::async(std::launch::async, [&failure] {
            return RomajiDictionary::Load(RomajiDictionary::Directory(), &failure);
        });
    }
    BroltMemoDoc doc;
    Open(c, doc, a[0]);
    const std::string text = c.text.FromTerminal(a[1], Say(Text::SearchText));
    std::vector<std::string> hits;
    if (c.romaji) {
        const auto loaded = dictionary.get();
        if (!loaded) {
            throw Failure(RomajiFailureText(failure));
        }
        doc.Data().FindMemos(text, hits, MatchRule(MatchMode::Romaji, loaded));
    } else {
        doc.Data().FindMemos(text, hits, c.loose ? MatchMode::Loose : MatchMode::Exact);
    }
    for (const std::string& headword : hits) {
        c.out << c.text.ToTerminal(headword) << '\n';
    }
    if (hits.empty()) {
        c.status = 1;
    }
}

void Template(Context& c, const Arguments& a) {
    BroltMemoDoc doc;
    Open(c, doc, a[0]);
    c.out << c.text.ToTerminal(doc.TemplateHeadword()) << '\n'
          << c.text.ToTerminal(doc.TemplateContent());
}

// Whether `texts` hold bytes not valid in `encoding`.
bool HoldInvalid(TextEncoding encoding, std::initializer_list<std::string_view> texts) {
    for (const std::string_view text : texts) {
        if (text_encoding::CountInvalid(encoding, text) > 0) {
            return true;
        }
    }
    return false;
}

// Converts the book `path` to `to`, or refuses, naming the template or the
// first memo that holds what `to` cannot hold. A book converted to UTF-8
// gets no byte-order mark.
void Convert(Context& c, BroltMemoData& data, TextEncoding to, const std::string& path) {
    const TextEncoding from = data.Encoding();
    std::string refused;
    cp932::Unencodable bad;
    if (data.ConvertTo(to, false, &refused, &bad)) {
        c.text.UseBook(to);
        return;
    }
    // The template is converted first: when it converts, a memo refused.
    std::string unused;
    const bool memo = text_encoding::Convert(data.TemplateHeadword(), from, to, unused) &&
                      text_encoding::Convert(data.TemplateContent(), from, to, unused);
    const std::string holder =
        memo ? Say(Text::TheMemo, {c.text.ToTerminal(refused)}) : Say(Text::TheTemplate);
    const bool invalid = memo
                             ? HoldInvalid(from, {refused, data.Content(refused)})
                             : HoldInvalid(from, {data.TemplateHeadword(), data.TemplateContent()});
    if (invalid) {
        throw Failure(Say(Text::NotConvertedBadBytes,
                          {path, text_encoding::Name(to), holder, text_encoding::Name(from)}));
    }
    throw Failure(Say(Text::NotConverted, {path, text_encoding::Name(to), holder,
                                           cp932::DescribeCharacter(bad.character)}));
}

// Writes IN to OUT; with --encoding, converted first unless it is in that
// encoding already (then its bytes, a byte-order mark included, stay).
void Resave(Context& c, const Arguments& a) {
    const auto lock = Lock(c, a[1]);
    BroltMemoDoc doc;
    Open(c, doc, a[0]);
    const bool converting = c.encoding && *c.encoding != doc.Data().Encoding();
    if (converting) {
        Convert(c, doc.Data(), *c.encoding, a[0]);
    }
    if (path_string(a[0]) == path_string(a[1])) {
        SaveEdited(c, doc, a[1]);
        // A writer without our lock changed the file meanwhile: the merge
        // took its version as the base of the result, in its encoding.
        if (converting && doc.Data().Encoding() != *c.encoding) {
            throw Failure(Say(Text::NotConvertedChangedMeanwhile,
                              {a[1], text_encoding::Name(doc.Data().Encoding())}));
        }
    } else {
        Save(c, doc, a[1]);
    }
}

void Check(Context& c, const Arguments& a) {
    BroltMemoDoc doc;
    MemoLoadReport report;
    Open(c, doc, a[0], &report);
    const BroltMemoData& data = doc.Data();
    const TextEncoding encoding = data.Encoding();
    // What the book holds now: duplicates merged keep their first headword
    // only. The read found every invalid byte of every record; when it found
    // none, the texts made of them hold none either (contents join after
    // their line ends), and a million memos need no second look.
    std::size_t invalid = 0;
    if (report.invalidBytes > 0) {
        auto count = [&invalid, encoding](std::string_view text) {
            invalid += text_encoding::CountInvalid(encoding, text);
        };
        count(data.TemplateHeadword());
        count(data.TemplateContent());
        for (std::size_t i = 0; i < data.Count(); ++i) {
            count(data.HeadwordAt(i));
            count(data.ContentAt(i));
        }
    }
    using std::to_string;
    c.out << Say(Text::RecordsRead, {to_string(report.records)}) << '\n'
          << Say(Text::Memos, {to_string(data.Count())}) << '\n'
          << Say(Text::DuplicatesCount, {to_string(report.duplicates)}) << '\n'
          << Say(Text::TemplateLabel,
                 {Say(report.templateFound ? Text::TemplateFound : Text::TemplateNone)})
          << '\n'
          << Say(Text::InvalidBytes,
                 {encoding == TextEncoding::Cp932 ? "CP932" : "UTF-8", to_string(invalid)})
          << '\n'
          << Say(Text::EncodingLabel,
                 {data.ByteOrderMark()
                      ? Say(Text::WithByteOrderMark, {text_encoding::Name(encoding)})
                      : std::string(text_encoding::Name(encoding))})
          << '\n';
    // What only an odd file has, so that a normal book's report stays as it was.
    if (report.templatesKept > 0) {
        c.out << Say(Text::EarlierTemplates, {to_string(report.templatesKept)}) << '\n';
    }
    if (report.crLineEnds) {
        c.out << Say(Text::CrLineEnds) << '\n';
    }
    if (report.unreadBytes > 0) {
        c.out << Say(Text::UnreadBytes, {to_string(report.unreadBytes), to_string(report.endMark)})
              << '\n';
        c.err << "bmemo: " << Say(Text::UnreadBytesKept, {a[0], to_string(report.unreadBytes)})
              << '\n';
        c.status = 1;
    }
}

// The texts are read before the lock and converted once the book's encoding
// is known.
void Set(Context& c, const Arguments& a) {
    const std::string input = ReadInput(c);
    Edit(c, a[0], true, [&](BroltMemoDoc& doc) {
        const std::string headword = c.text.FromTerminal(a[1], Say(Text::Headword));
        CheckMemoHeadword(headword);
        doc.SubmitSetMemo(headword, c.text.ContentFromInput(input));
    });
}

void Delete(Context& c, const Arguments& a) {
    Edit(c, a[0], false,
         [&](BroltMemoDoc& doc) { doc.SubmitDeleteMemo(StoredHeadword(c, doc, a[0], a[1])); });
}

void SetTemplate(Context& c, const Arguments& a) {
    const std::string input = ReadInput(c);
    Edit(c, a[0], false, [&](BroltMemoDoc& doc) {
        const std::string headword = c.text.FromTerminal(a[1], Say(Text::TemplateHeadword));
        CheckTemplateHeadword(headword);
        doc.SubmitSetTemplate(headword, c.text.ContentFromInput(input));
    });
}

// Refuses to merge books of different encodings, naming each with its own.
void RequireOneEncoding(const Arguments& a, const std::vector<std::string>& shown,
                        const std::vector<const BroltMemoData*>& books) {
    bool same = true;
    std::string list;
    for (std::size_t i = 0; i < books.size(); ++i) {
        same = same && books[i]->Encoding() == books[0]->Encoding();
        list += (i > 0 ? Say(Text::ListSeparator) : std::string()) +
                Say(Text::EncodingOfFile, {shown[i].empty() ? a[i] : shown[i],
                                           text_encoding::Name(books[i]->Encoding())});
    }
    if (!same) {
        throw Failure(Say(Text::MixedEncodings, {list}));
    }
}

// The three-way merge, as a merge driver for git: OUT gets the result, with
// no backup (git's own files need none); conflicts keep both versions. git
// passes temporary files: --name gives the book's own name for messages.
// The books must share their encoding; the byte-order mark, as a memo, is
// the side's that changed it.
void Merge(Context& c, const Arguments& a) {
    const bool named = !c.name.empty();
    const auto side = [&](Text text) { return named ? Say(text, {c.name}) : std::string(); };
    const std::vector<std::string> shown = {side(Text::BaseSide), side(Text::OursSide),
                                            side(Text::TheirsSide)};
    BroltMemoDoc base, ours, theirs;
    Open(c, base, a[0], nullptr, shown[0]);
    Open(c, ours, a[1], nullptr, shown[1]);
    Open(c, theirs, a[2], nullptr, shown[2]);
    RequireOneEncoding(a, shown, {&base.Data(), &ours.Data(), &theirs.Data()});
    if (ours.Data().ByteOrderMark() != base.Data().ByteOrderMark() &&
        ours.Data().ByteOrderMark() != theirs.Data().ByteOrderMark()) {
        // Fails only for bytes not valid UTF-8, which would be lost: theirs'
        // mark then stays.
        theirs.Data().ConvertTo(theirs.Data().Encoding(), ours.Data().ByteOrderMark());
    }
    const MergeReport report =
        MergeBooks(base.Data(), ours.Data(), theirs.Data(), ConflictChoice::KeepBoth);
    try {
        SaveMemoFile(theirs.Data(), a[3], false);
    } catch (const std::exception& e) {
        throw FileFailure(c, a[3], e, c.name);
    }
    ReportConflicts(c, named ? c.name : a[3], report);
    if (!report.conflicts.empty()) {
        c.status = 3;
    }
}

// The format --format names, else the one the extension of `path` names.
BookFormat FormatFor(const Context& c, const std::string& path) {
    BookFormat format;
    if (c.format) {
        return *c.format;
    }
    if (!book_exchange::FormatOfPath(path, format)) {
        throw UsageError(Say(Text::FormatOfFileUnknown, {path}));
    }
    return format;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The book for other programs, UTF-8: on standard output, or in OUT, which
// holds the whole export or stays as it was. The pages for reading take the
// book's file name as their title.
void Export(Context& c, const Arguments& a) {
    if (a.size() == 1 && !c.format) {
        throw UsageError(Say(Text::FormatNeeded));
    }
    const BookFormat format = FormatFor(c, a.back());
    BroltMemoDoc doc;
    Open(c, doc, a[0]);
    std::string title = std::filesystem::path(a[0]).filename().string();
    if (text_encoding::CountInvalidUtf8(title) > 0) {
        title = text_encoding::ToUtf8(TextEncoding::Cp932, title);
    }
    if (a.size() == 1) {
        book_exchange::Export(doc.Data(), format, title,
                              [&c](std::string_view piece) { c.out << piece; });
        return;
    }
    if (SameFile(a[0], a[1])) {
        throw Failure(Say(Text::ExportOverBook, {a[1]}));
    }
    try {
        SafeFileWriter out(a[1]);
        book_exchange::Export(doc.Data(), format, title,
                              [&out](std::string_view piece) { out.Write(piece); });
        out.Commit();
    } catch (const std::exception& e) {
        throw FileFailure(c, a[1], e);
    }
}

// The whole of a source file (a pipe too: bmemo import book <(...) works).
std::string ReadSource(const std::string& path) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        throw file_error(MessageId::CannotOpen, path, errno);
    }
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) {
            return text;
        }
        if (n < 0 && errno != EINTR) {
            throw file_error(MessageId::FileAccessError, path, errno);
        }
        text.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    }
}

// Why SOURCE was not imported, naming the row; `encoding` is the book's.
Failure ImportRefusal(const std::string& source, const ImportFault& f, TextEncoding encoding) {
    using Kind = ImportFault::Kind;
    const std::string where =
        f.inTemplate ? Say(Text::SourceTemplate) : Say(Text::SourceRow, {std::to_string(f.row)});
    std::string why;
    switch (f.kind) {
        case Kind::NotImportable:
            return Failure(Say(Text::NotImportable, {source}));
        case Kind::NotUtf8:
            why = Say(Text::SourceNotUtf8);
            break;
        case Kind::NotJson:
            why = Say(Text::SourceNotJson, {f.detail});
            break;
        case Kind::NoMemoList:
            why = Say(Text::SourceNoMemoList);
            break;
        case Kind::UnclosedQuote:
            why = Say(Text::SourceUnclosedQuote, {where});
            break;
        case Kind::TextAfterQuote:
            why = Say(Text::SourceTextAfterQuote, {where});
            break;
        case Kind::BackslashAtEnd:
            why = Say(Text::SourceBackslashAtEnd, {where});
            break;
        case Kind::UnknownEscape:
            why = Say(Text::SourceUnknownEscape, {where, f.detail});
            break;
        case Kind::TooManyFields:
            why = Say(Text::SourceTooManyFields, {where, f.detail});
            break;
        case Kind::NotMemoObject:
            why = Say(Text::SourceNotMemoObject, {where});
            break;
        case Kind::NotString:
            why = Say(Text::SourceNotString, {where, f.detail});
            break;
        case Kind::NoHeadword:
            why = Say(Text::SourceNoHeadword, {where});
            break;
        case Kind::HeadwordFlaw:
            why = FlawRefusal(Say(Text::SourceHeadword, {where}), f.flaw);
            break;
        case Kind::ContentFlaw:
            why = FlawRefusal(Say(Text::SourceContent, {where}), f.flaw);
            break;
        case Kind::Unencodable:
            why = encoding == TextEncoding::Cp932
                      ? Say(Text::NotInCp932, {where, cp932::DescribeCharacter(f.character)})
                      : Say(Text::NotUtf8, {where});
            break;
    }
    return Failure(Say(Text::ImportRefused, {source, why}));
}

// Memos from SOURCE into the book, as a merge keeps both sides; a book that
// does not exist is made. SOURCE is read and parsed before the book is
// locked; the memos go in as edits of the document, so that a save merges
// them with what another program wrote meanwhile.
void Import(Context& c, const Arguments& a) {
    const BookFormat format = FormatFor(c, a[1]);
    if (!book_exchange::Importable(format)) {
        throw UsageError(Say(Text::NotImportable, {a[1]}));
    }
    book_exchange::SourceBook source;
    try {
        source = book_exchange::Parse(ReadSource(a[1]), format);
    } catch (const import_error& e) {
        throw ImportRefusal(a[1], e.fault(), TextEncoding::Utf8);
    } catch (const std::runtime_error& e) {
        throw FileFailure(c, a[1], e);
    }
    book_exchange::ImportReport report;
    Edit(c, a[0], true, [&](BroltMemoDoc& doc) {
        const book_exchange::ImportEdits edits = {
            [&doc](std::string_view headword, std::string_view content) {
                doc.SubmitSetMemo(headword, content);
            },
            [&doc](std::string_view headword, std::string_view content) {
                doc.SubmitSetTemplate(headword, content);
            }};
        try {
            report = book_exchange::Merge(doc.Data(), source, edits);
        } catch (const import_error& e) {
            throw ImportRefusal(a[1], e.fault(), doc.Data().Encoding());
        }
    });
    using std::to_string;
    c.out << Say(Text::Imported,
                 {to_string(report.added), to_string(report.same), to_string(report.renamed)})
          << '\n';
    if (report.templateSet) {
        c.out << Say(Text::TemplateImported) << '\n';
    }
    if (report.templateKeptAsMemo) {
        c.out << Say(Text::TemplateImportedAsMemo) << '\n';
    }
}

}  // namespace

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"list", "FILE", 1, false, false, false, List},
        {"show", "FILE HEADWORD", 2, false, false, false, Show},
        {"find", "[--loose] [--romaji] FILE TEXT", 2, false, true, false, Find},
        {"template", "FILE", 1, false, false, false, Template},
        {"check", "FILE", 1, false, false, false, Check},
        {"resave", "[--encoding utf-8|cp932] IN OUT", 2, false, false, true, Resave},
        {"set", "[--encoding utf-8|cp932] FILE HEADWORD", 2, false, false, true, Set},
        {"delete", "FILE HEADWORD", 2, false, false, false, Delete},
        {"set-template", "FILE HEADWORD", 2, false, false, false, SetTemplate},
        {"merge", "[--name PATH] BASE OURS THEIRS OUT", 4, true, false, false, Merge},
        {"export", "[--format csv|tsv|json|markdown|html] FILE [OUT]", 1, false, false, false,
         Export, 1, true},
        {"import", "[--format csv|tsv|json] [--encoding utf-8|cp932] FILE SOURCE", 2, false, false,
         true, Import, 0, true},
    };
    return commands;
}

}  // namespace bmemo
