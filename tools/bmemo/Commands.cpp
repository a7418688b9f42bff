#include "Commands.h"

#include <filesystem>
#include <functional>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>

#include "document/BroltMemoDoc.h"
#include "memo/BookLock.h"
#include "memo/MemoMerge.h"
#include "memo/SafeSave.h"
#include "support/Cp932.h"
#include "support/FileError.h"
#include "support/Message.h"
#include "support/PathString.h"

namespace bmemo {
namespace {

// "PATH: message (the system's reason)" for a failure about a file.
Failure FileFailure(const std::string& path, const std::exception& e) {
    if (const auto* f = dynamic_cast<const file_error*>(&e)) {
        return Failure(f->path() + ": " + f->what() + " (" + f->reason() + ")");
    }
    return Failure(path + ": " + e.what());
}

// Opens the book; warns on standard error when duplicate records were merged.
void Open(Context& c, BroltMemoDoc& doc, const std::string& path,
          MemoLoadReport* report = nullptr) {
    std::size_t duplicates = 0;
    try {
        duplicates = doc.Open(path, report);
    } catch (const std::runtime_error& e) {
        throw FileFailure(path, e);
    }
    if (duplicates > 0) {
        c.err << "bmemo: warning: " << path << ": " << Message(MessageId::DuplicateHeadwords)
              << " (" << duplicates << " record(s) merged into the memo of the same headword)\n";
    }
}

// A headword argument that must name a stored memo.
std::string StoredHeadword(Context& c, const BroltMemoDoc& doc, const std::string& path,
                           const std::string& argument) {
    std::string headword = c.text.FromTerminal(argument, "the headword");
    if (!doc.Exists(headword)) {
        throw Failure(path + ": there is no memo with the headword \"" + argument + "\"");
    }
    return headword;
}

std::string ReadInput(Context& c) {
    std::string input{std::istreambuf_iterator<char>(c.in), std::istreambuf_iterator<char>()};
    if (c.in.bad()) {
        throw Failure("standard input cannot be read");
    }
    return input;
}

// Saves through the document, as the window does: over the book's own file
// the previous version becomes the backup (none for a new book). A book the
// file cannot hold, a read-only one and a failed write are refused there.
void Save(BroltMemoDoc& doc, const std::string& path) {
    try {
        doc.Save(path, false);
    } catch (const std::exception& e) {
        throw FileFailure(path, e);
    }
}

// Takes the writers' lock of the book (see BookLock.h).
std::unique_ptr<BookLock> Lock(const std::string& path) {
    try {
        return std::make_unique<BookLock>(path);
    } catch (const std::exception& e) {
        throw FileFailure(path, e);
    }
}

std::string Quoted(Context& c, std::string_view headword) {
    return "\"" + c.text.ToTerminal(headword) + "\"";
}

// One line on standard error per conflict of a merge.
void ReportConflicts(Context& c, const std::string& path, const MergeReport& report) {
    using Kind = MergeConflict::Kind;
    for (const MergeConflict& conflict : report.conflicts) {
        c.err << "bmemo: conflict: " << path << ": ";
        switch (conflict.kind) {
            case Kind::BothChanged:
            case Kind::BothAdded:
                c.err << Quoted(c, conflict.headword)
                      << (conflict.kind == Kind::BothChanged ? " changed" : " added")
                      << " on both sides: ours kept under its headword, theirs as "
                      << Quoted(c, conflict.theirsHeadword);
                break;
            case Kind::OursChangedTheirsDeleted:
                c.err << Quoted(c, conflict.headword)
                      << " changed in ours, deleted in theirs: the changed memo is kept";
                break;
            case Kind::OursDeletedTheirsChanged:
                c.err << Quoted(c, conflict.headword)
                      << " deleted in ours, changed in theirs: the changed memo is kept";
                break;
            case Kind::Template:
                c.err << "the template changed on both sides: ours kept as the template, theirs "
                         "as the memo "
                      << Quoted(c, conflict.theirsHeadword);
                break;
            case Kind::UnreadTail:
                c.err << "the unread bytes after 0x1A changed on both sides: both kept, ours "
                         "followed by theirs";
                break;
        }
        c.err << '\n';
    }
}

// Saves an edited book over its own file. The lock keeps our writers out
// since the book was read; a program without it may still have written the
// file meanwhile, and its changes are merged rather than lost.
void SaveEdited(Context& c, BroltMemoDoc& doc, const std::string& path) {
    if (doc.FileName().empty()) {
        Save(doc, path);  // a new book
        return;
    }
    BroltMemoDoc::SaveOutcome outcome;
    try {
        outcome = doc.SaveOwnFile(ConflictChoice::KeepBoth);
    } catch (const std::exception& e) {
        throw FileFailure(path, e);
    }
    switch (outcome.status) {
        case BroltMemoDoc::SaveStatus::Saved:
        case BroltMemoDoc::SaveStatus::Conflicts:  // not with a choice given
            break;
        case BroltMemoDoc::SaveStatus::Merged:
            c.err << "bmemo: warning: " << path
                  << " was changed by another program meanwhile; its changes were merged\n";
            ReportConflicts(c, path, outcome.merge);
            break;
        case BroltMemoDoc::SaveStatus::NeedsName:
            c.err << "bmemo: warning: " << path
                  << " was deleted or renamed by another program meanwhile; written again\n";
            Save(doc, path);
            break;
    }
}

// An editing command: reads the book, changes it and writes it back, all
// while holding the writers' lock, so that editors of one book take turns.
void Edit(Context& c, const std::string& path, bool mayCreate,
          const std::function<void(BroltMemoDoc&)>& change) {
    const auto lock = Lock(path);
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

void Find(Context& c, const Arguments& a) {
    BroltMemoDoc doc;
    Open(c, doc, a[0]);
    std::vector<std::string> hits;
    doc.FindMemos(c.text.FromTerminal(a[1], "the search text"), hits);
    for (const std::string& headword : hits) {
        c.out << c.text.ToTerminal(headword) << '\n';
    }
}

void Template(Context& c, const Arguments& a) {
    BroltMemoDoc doc;
    Open(c, doc, a[0]);
    c.out << c.text.ToTerminal(doc.TemplateHeadword()) << '\n'
          << c.text.ToTerminal(doc.TemplateContent());
}

void Resave(Context& c, const Arguments& a) {
    const auto lock = Lock(a[1]);
    BroltMemoDoc doc;
    Open(c, doc, a[0]);
    if (path_string(a[0]) == path_string(a[1])) {
        SaveEdited(c, doc, a[1]);
    } else {
        Save(doc, a[1]);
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
    c.out << "records read: " << report.records << '\n'
          << "memos: " << data.Count() << '\n'
          << "duplicates merged: " << report.duplicates << '\n'
          << "template: " << (report.templateFound ? "found" : "none") << '\n'
          << "bytes not valid CP932: " << invalid << '\n';
    // What only an odd file has, so that a normal book's report stays as it was.
    if (report.templatesKept > 0) {
        c.out << "earlier templates kept as memos: " << report.templatesKept << '\n';
    }
    if (report.crLineEnds) {
        c.out << "line ends: CR (written back as CR LF)\n";
    }
    if (report.unreadBytes > 0) {
        c.out << "unread bytes after 0x1A: " << report.unreadBytes << " (at offset "
              << report.endMark << ")\n";
        c.err << "bmemo: " << a[0] << ": " << report.unreadBytes
              << " byte(s) after the end-of-input mark 0x1A are not read as memos (a save "
                 "keeps them as they are)\n";
        c.status = 1;
    }
}

void Set(Context& c, const Arguments& a) {
    std::string headword = c.text.FromTerminal(a[1], "the headword");
    CheckMemoHeadword(headword);
    std::string content = c.text.ContentFromInput(ReadInput(c));  // before the lock
    Edit(c, a[0], true, [&](BroltMemoDoc& doc) { doc.SubmitSetMemo(headword, content); });
}

void Delete(Context& c, const Arguments& a) {
    Edit(c, a[0], false,
         [&](BroltMemoDoc& doc) { doc.SubmitDeleteMemo(StoredHeadword(c, doc, a[0], a[1])); });
}

void SetTemplate(Context& c, const Arguments& a) {
    std::string headword = c.text.FromTerminal(a[1], "the template headword");
    CheckTemplateHeadword(headword);
    std::string content = c.text.ContentFromInput(ReadInput(c));  // before the lock
    Edit(c, a[0], false, [&](BroltMemoDoc& doc) { doc.SubmitSetTemplate(headword, content); });
}

// The three-way merge, as a merge driver for git: OUT gets the result, with
// no backup (git's own files need none); conflicts keep both versions.
void Merge(Context& c, const Arguments& a) {
    BroltMemoDoc base, ours, theirs;
    Open(c, base, a[0]);
    Open(c, ours, a[1]);
    Open(c, theirs, a[2]);
    const MergeReport report =
        MergeBooks(base.Data(), ours.Data(), theirs.Data(), ConflictChoice::KeepBoth);
    try {
        SaveMemoFile(theirs.Data(), a[3], false);
    } catch (const std::exception& e) {
        throw FileFailure(a[3], e);
    }
    ReportConflicts(c, a[3], report);
    if (!report.conflicts.empty()) {
        c.status = 3;
    }
}

}  // namespace

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"list", "FILE", 1, List},
        {"show", "FILE HEADWORD", 2, Show},
        {"find", "FILE TEXT", 2, Find},
        {"template", "FILE", 1, Template},
        {"check", "FILE", 1, Check},
        {"resave", "IN OUT", 2, Resave},
        {"set", "FILE HEADWORD", 2, Set},
        {"delete", "FILE HEADWORD", 2, Delete},
        {"set-template", "FILE HEADWORD", 2, SetTemplate},
        {"merge", "BASE OURS THEIRS OUT", 4, Merge},
    };
    return commands;
}

}  // namespace bmemo
