#include "Commands.h"

#include <filesystem>
#include <functional>
#include <future>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>

#include "document/BroltMemoDoc.h"
#include "memo/BookLock.h"
#include "memo/MatchMode.h"
#include "memo/MemoMerge.h"
#include "memo/RomajiDictionary.h"
#include "memo/RomajiSearch.h"
#include "memo/SafeSave.h"
#include "support/Cp932.h"
#include "support/FileError.h"
#include "support/PathString.h"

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

// Opens the book; warns on standard error when duplicate records were merged.
// Messages name it `shown` where given.
void Open(Context& c, BroltMemoDoc& doc, const std::string& path, MemoLoadReport* report = nullptr,
          const std::string& shown = {}) {
    std::size_t duplicates = 0;
    try {
        duplicates = doc.Open(path, report);
    } catch (const std::runtime_error& e) {
        throw FileFailure(c, path, e, shown);
    }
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
void Edit(Context& c, const std::string& path, bool mayCreate,
          const std::function<void(BroltMemoDoc&)>& change) {
    const auto lock = Lock(c, path);
    BroltMemoDoc doc;
    std::error_code ec;
    if (!mayCreate ||
        std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) {
        Open(c, doc, path);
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
    const std::string text = c.text.FromTerminal(a[1], Say(Text::SearchText));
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

void Resave(Context& c, const Arguments& a) {
    const auto lock = Lock(c, a[1]);
    BroltMemoDoc doc;
    Open(c, doc, a[0]);
    if (path_string(a[0]) == path_string(a[1])) {
        SaveEdited(c, doc, a[1]);
    } else {
        Save(c, doc, a[1]);
    }
}

void Check(Context& c, const Arguments& a) {
    BroltMemoDoc doc;
    MemoLoadReport report;
    Open(c, doc, a[0], &report);
    const BroltMemoData& data = doc.Data();
    std::size_t invalid = 0;
    auto count = [&invalid](std::string_view text) {
        std::size_t n = 0;
        cp932::ToUtf16(text, &n);
        invalid += n;
    };
    count(data.TemplateHeadword());
    count(data.TemplateContent());
    for (std::size_t i = 0; i < data.Count(); ++i) {
        count(data.HeadwordAt(i));
        count(data.ContentAt(i));
    }
    using std::to_string;
    c.out << Say(Text::RecordsRead, {to_string(report.records)}) << '\n'
          << Say(Text::Memos, {to_string(data.Count())}) << '\n'
          << Say(Text::DuplicatesCount, {to_string(report.duplicates)}) << '\n'
          << Say(Text::TemplateLabel,
                 {Say(report.templateFound ? Text::TemplateFound : Text::TemplateNone)})
          << '\n'
          << Say(Text::InvalidBytes, {to_string(invalid)}) << '\n';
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

void Set(Context& c, const Arguments& a) {
    std::string headword = c.text.FromTerminal(a[1], Say(Text::Headword));
    CheckMemoHeadword(headword);
    std::string content = c.text.ContentFromInput(ReadInput(c));  // before the lock
    Edit(c, a[0], true, [&](BroltMemoDoc& doc) { doc.SubmitSetMemo(headword, content); });
}

void Delete(Context& c, const Arguments& a) {
    Edit(c, a[0], false,
         [&](BroltMemoDoc& doc) { doc.SubmitDeleteMemo(StoredHeadword(c, doc, a[0], a[1])); });
}

void SetTemplate(Context& c, const Arguments& a) {
    std::string headword = c.text.FromTerminal(a[1], Say(Text::TemplateHeadword));
    CheckTemplateHeadword(headword);
    std::string content = c.text.ContentFromInput(ReadInput(c));  // before the lock
    Edit(c, a[0], false, [&](BroltMemoDoc& doc) { doc.SubmitSetTemplate(headword, content); });
}

// The three-way merge, as a merge driver for git: OUT gets the result, with
// no backup (git's own files need none); conflicts keep both versions. git
// passes temporary files: --name gives the book's own name for messages.
void Merge(Context& c, const Arguments& a) {
    const bool named = !c.name.empty();
    const auto side = [&](Text text) { return named ? Say(text, {c.name}) : std::string(); };
    BroltMemoDoc base, ours, theirs;
    Open(c, base, a[0], nullptr, side(Text::BaseSide));
    Open(c, ours, a[1], nullptr, side(Text::OursSide));
    Open(c, theirs, a[2], nullptr, side(Text::TheirsSide));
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

}  // namespace

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"list", "FILE", 1, false, false, List},
        {"show", "FILE HEADWORD", 2, false, false, Show},
        {"find", "[--loose] [--romaji] FILE TEXT", 2, false, true, Find},
        {"template", "FILE", 1, false, false, Template},
        {"check", "FILE", 1, false, false, Check},
        {"resave", "IN OUT", 2, false, false, Resave},
        {"set", "FILE HEADWORD", 2, false, false, Set},
        {"delete", "FILE HEADWORD", 2, false, false, Delete},
        {"set-template", "FILE HEADWORD", 2, false, false, SetTemplate},
        {"merge", "[--name PATH] BASE OURS THEIRS OUT", 4, true, false, Merge},
    };
    return commands;
}

}  // namespace bmemo
