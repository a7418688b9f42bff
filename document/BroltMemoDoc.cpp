#include "document/BroltMemoDoc.h"

#include <filesystem>
#include <stdexcept>

#include "document/BmCmdConvert.h"
#include "document/BmCmdDeleteMemo.h"
#include "document/BmCmdImport.h"
#include "document/BmCmdSetMemo.h"
#include "document/BmCmdSetTemplate.h"
#include "memo/BookLock.h"
#include "memo/SafeSave.h"
#include "support/OsError.h"
#include "support/PathString.h"

namespace {

// How often a save starts over when the file keeps changing under it.
constexpr int kSaveAttempts = 5;

}  // namespace

book_encoding_differs::book_encoding_differs(TextEncoding ours, TextEncoding theirs)
    : std::runtime_error(std::string("the book on disk was changed by another program and is in ") +
                         text_encoding::Name(theirs) + ", this one in " +
                         text_encoding::Name(ours) +
                         " since it was read: books of two encodings are not merged"),
      ours_(ours),
      theirs_(theirs) {}

class BroltMemoDoc::Telling {
  public:
    // Nested changes (a command's own SetModified) tell once, at the end.
    explicit Telling(const BroltMemoDoc& document) : doc(document) { ++doc.tellDepth; }
    ~Telling() {
        if (--doc.tellDepth == 0) {
            doc.Changed();
        }
    }
    Telling(const Telling&) = delete;
    Telling& operator=(const Telling&) = delete;

  private:
    const BroltMemoDoc& doc;
};

void BroltMemoDoc::MakeNew(TextEncoding encoding, LoadedBook* previous) {
    Telling telling(*this);
    if (previous) {
        // The empty store of `previous` takes the place of this one.
        data.Swap(previous->data);
        commands.Swap(previous->history);
    }
    data.Clear();
    data.SetEncoding(encoding);
    fileName.clear();
    readOnly = false;
    diskVersion = {};
    carriedNotes.Clear();
    carriedConversion = false;
    ResetState();
}

std::size_t BroltMemoDoc::Open(const std::string& path, MemoLoadReport* report) {
    LoadedBook book;
    Load(path, book);
    Adopt(path, book);
    if (report) {
        *report = book.report;
    }
    return book.report.duplicates;
}

void BroltMemoDoc::Load(const std::string& path, LoadedBook& book) {
    // Taken before the read: a change that comes during it shows as a change
    // on disk later, which a merge then finds empty, rather than as nothing.
    try {
        book.version = ReadFileVersion(path);
    } catch (const os_error&) {
        // The read below reports what is wrong; if it succeeds all the same,
        // a version that does not exist makes the next save look first.
    }
    book.data.LoadFromFile(path, &book.report);
}

void BroltMemoDoc::Adopt(const std::string& path, LoadedBook& book) {
    Telling telling(*this);
    std::string name(path);  // copied first: once the book is taken, nothing may fail
    data.Swap(book.data);
    commands.Swap(book.history);
    fileName.swap(name);
    readOnly = IsReadOnlyBook(fileName);
    diskVersion = book.version;
    carriedNotes.Clear();
    carriedConversion = false;
    ResetState();
}

std::size_t BroltMemoDoc::Reload(MemoLoadReport* report) {
    const std::string path(fileName);
    return Open(path, report);
}

void BroltMemoDoc::RefreshReadOnly() {
    const bool now = !fileName.empty() && IsReadOnlyBook(fileName);
    if (now != readOnly) {
        Telling telling(*this);
        readOnly = now;
    }
}

void BroltMemoDoc::ResetState() {
    commands.Clear();
    modified = false;
    headwordToSelect.clear();
    keyToSelect.clear();
    memoToSelect = HeldMemo();
}

std::string BroltMemoDoc::BackupName(const std::string& path) {
    return ::BackupName(path);
}

void BroltMemoDoc::NoteDone(MemoBaseNotes& notes) const {
    commands.ForEachDone([&notes](const CCommand& command) {
        const auto* memoCommand = dynamic_cast<const BmCmdBase*>(&command);
        if (!memoCommand) {
            throw std::logic_error("a command that does not note what it replaced");
        }
        memoCommand->NoteReplaced(notes);
    });
}

bool BroltMemoDoc::ConvertedSinceDisk() const {
    bool converted = carriedConversion;
    commands.ForEachDone([&converted](const CCommand& command) {
        converted = converted || dynamic_cast<const BmCmdConvert*>(&command) != nullptr;
    });
    return converted;
}

MemoChanges BroltMemoDoc::ChangesSinceDisk() const {
    MemoBaseNotes notes = carriedNotes;
    NoteDone(notes);
    return notes.ChangesTo(data);
}

void BroltMemoDoc::Save(const std::string& target, bool adoptPath) {
    Telling telling(*this);
    const bool same = !fileName.empty() && path_string(target) == path_string(fileName);
    std::string adopted(adoptPath ? target : std::string());  // nothing may fail once saved
    const bool ownFile = same || adoptPath;
    // A copy under another name clears the history, but the book's own file
    // keeps its version: what the history replaced is carried on.
    MemoBaseNotes carried;
    bool conversionCarried = false;
    if (!ownFile && !fileName.empty()) {
        carried = carriedNotes;
        NoteDone(carried);
        conversionCarried = ConvertedSinceDisk();
    }
    std::error_code ec;
    const bool makeBackup = same && (!adoptPath || std::filesystem::exists(target, ec));
    const std::string& written = same ? fileName : target;
    const FileVersion version = SaveMemoFile(data, written, makeBackup);
    ResetState();
    if (adoptPath) {
        fileName.swap(adopted);
    }
    if (ownFile) {
        readOnly = IsReadOnlyBook(fileName);
        diskVersion = version;
        carriedNotes.Clear();
        carriedConversion = false;
    } else {
        carriedNotes = std::move(carried);
        carriedConversion = conversionCarried;
    }
}

DiskState BroltMemoDoc::CheckDisk() {
    if (fileName.empty()) {
        return DiskState::Unchanged;
    }
    return CompareWithDisk(diskVersion, fileName);
}

void BroltMemoDoc::Saved(const FileVersion& written) noexcept {
    ResetState();
    diskVersion = written;
    carriedNotes.Clear();
    carriedConversion = false;
    readOnly = IsReadOnlyBook(fileName);
}

BroltMemoDoc::SaveOutcome BroltMemoDoc::SaveOwnFile(std::optional<ConflictChoice> choice,
                                                    const FileVersion* asked) {
    Telling telling(*this);
    if (fileName.empty()) {
        return {SaveStatus::NeedsName, {}, {}};
    }
    BookLock lock(fileName);
    // A writer that holds no lock of ours may change the file while this one
    // writes; the save then sees that before the rename and starts over.
    for (int attempt = 1;; ++attempt) {
        try {
            return SaveOwnFileOnce(choice, asked);
        } catch (const book_changed&) {
            if (attempt == kSaveAttempts) {
                throw;
            }
        }
    }
}

BroltMemoDoc::SaveOutcome BroltMemoDoc::SaveOwnFileOnce(std::optional<ConflictChoice> choice,
                                                        const FileVersion* asked) {
    FileVersion disk;
    switch (CompareWithDisk(diskVersion, fileName, &disk)) {
        case DiskState::Gone:
            return {SaveStatus::NeedsName, {}, {}};
        case DiskState::Unchanged:
            Saved(SaveMemoFile(data, fileName, true, &disk));
            return {SaveStatus::Saved, {}, {}};
        case DiskState::Changed:
            break;
    }

    // Another version: ours and theirs both hold the whole book for the
    // length of the merge; theirs becomes the result.
    BroltMemoData theirs;
    theirs.LoadFromFile(fileName);
    // The changes since the base would be texts of one encoding, the base
    // and theirs of another.
    if (theirs.Encoding() != data.Encoding() || ConvertedSinceDisk()) {
        throw book_encoding_differs(data.Encoding(), theirs.Encoding());
    }
    const MemoChanges ours = ChangesSinceDisk();
    const MemoChanges theirChanges = DiffBooks(data, &ours, theirs);
    if (theirChanges.Empty()) {
        // The same bytes rewritten, or only touched: nothing to merge.
        Saved(SaveMemoFile(data, fileName, true, &disk));
        return {SaveStatus::Saved, {}, {}};
    }
    // Choices that drop text apply only to the conflicts the user saw.
    const bool answered =
        choice && (*choice == ConflictChoice::KeepBoth || !asked || asked->SameStat(disk));
    SaveOutcome outcome;
    outcome.merge =
        ApplyMerge(ours, theirChanges, theirs, answered ? *choice : ConflictChoice::KeepBoth);
    outcome.disk = disk;
    if (!outcome.merge.conflicts.empty() && !answered) {
        outcome.status = SaveStatus::Conflicts;
        return outcome;
    }
    const FileVersion written = SaveMemoFile(theirs, fileName, true, &disk);
    data.Swap(theirs);
    Saved(written);
    outcome.status = SaveStatus::Merged;
    return outcome;
}

void BroltMemoDoc::SubmitSetMemo(std::string_view headword, std::string_view content) {
    SubmitCommand(std::make_unique<BmCmdSetMemo>(this, headword, content));
}

void BroltMemoDoc::SubmitDeleteMemo(std::string_view headword) {
    SubmitCommand(std::make_unique<BmCmdDeleteMemo>(this, headword));
}

void BroltMemoDoc::SubmitDeleteMemoAt(std::size_t index) {
    SubmitCommand(std::make_unique<BmCmdDeleteMemo>(this, index));
}

void BroltMemoDoc::SubmitSetTemplate(std::string_view headword, std::string_view content) {
    SubmitCommand(std::make_unique<BmCmdSetTemplate>(this, headword, content));
}

void BroltMemoDoc::SubmitConvert(TextEncoding to, bool withByteOrderMark) {
    SubmitCommand(std::make_unique<BmCmdConvert>(this, to, withByteOrderMark));
}

book_exchange::ImportReport BroltMemoDoc::SubmitImport(book_exchange::SourceBook source) {
    book_exchange::ImportReport report;
    try {
        SubmitCommand(std::make_unique<BmCmdImport>(this, std::move(source), &report));
    } catch (const BmCmdImport::NothingNew&) {
        // The book is as it was: nothing to undo.
    }
    return report;
}

void BroltMemoDoc::SubmitCommand(std::unique_ptr<CCommand> command) {
    Telling telling(*this);
    commands.Submit(std::move(command));
}

void BroltMemoDoc::Undo() {
    Telling telling(*this);
    commands.Undo();
}

void BroltMemoDoc::Redo() {
    Telling telling(*this);
    commands.Redo();
}

void BroltMemoDoc::SetModified(bool value) {
    Telling telling(*this);
    modified = value;
}
