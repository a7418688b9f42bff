/*
 * Ties the memo store to its file name, read-only flag, modified flag and undo history. Open loads
 * into a separate store and passes it to Adopt, which swaps it in only after every step that may
 * throw is done. Save writes through SaveMemoFile before touching any state. Each edit goes in as
 * a command through SubmitCommand, so undo and redo go through the command processor.
 */
#include "memo/BroltMemoDoc.h"

#include "command/BmCmdDeleteMemo.h"
#include "command/BmCmdSetMemo.h"
#include "command/BmCmdSetTemplate.h"
#include "memo/SafeSave.h"
#include "support/PathString.h"

void BroltMemoDoc::MakeNew() {
    data.Clear();
    fileName.clear();
    readOnly = false;
    ResetState();
}

std::size_t BroltMemoDoc::Open(const std::string& path, MemoLoadReport* report) {
    BroltMemoData loaded;
    // A failed load throws here, before the open book is touched; after Adopt, `loaded` holds the
    // previous book, which is freed when this function returns.
    const std::size_t duplicates = loaded.LoadFromFile(path, report);
    Adopt(path, loaded);
    return duplicates;
}

void BroltMemoDoc::Adopt(const std::string& path, BroltMemoData& loaded) {
    std::string name(path);  // copied first: once the book is taken, nothing may fail
    data.Swap(loaded);
    fileName.swap(name);
    readOnly = IsReadOnlyBook(fileName);
    ResetState();
}

void BroltMemoDoc::ResetState() {
    commands.Clear();
    modified = false;
    headwordToSelect.clear();
}

std::string BroltMemoDoc::BackupName(const std::string& path) {
    return ::BackupName(path);
}

void BroltMemoDoc::Save(const std::string& target, bool adoptPath) {
    // Comparing path_string forms decides whether the target is the book's own file; only then
    // does SaveMemoFile get the stored name and true, the case where the previous version becomes
    // the backup.
    const bool same = !fileName.empty() && path_string(target) == path_string(fileName);
    std::string adopted(adoptPath ? target : std::string());  // nothing may fail once saved
    SaveMemoFile(data, same ? fileName : target, same);
    // Reached only after a successful write: the undo history is dropped and the book counts as
    // unmodified.
    ResetState();
    if (adoptPath) {
        fileName.swap(adopted);
    }
    if (same || adoptPath) {
        readOnly = IsReadOnlyBook(fileName);
    }
}

void BroltMemoDoc::SubmitSetMemo(std::string_view headword, std::string_view content) {
    SubmitCommand(std::make_unique<BmCmdSetMemo>(this, headword, content));
}

void BroltMemoDoc::SubmitDeleteMemo(std::string_view headword) {
    SubmitCommand(std::make_unique<BmCmdDeleteMemo>(this, headword));
}

void BroltMemoDoc::SubmitSetTemplate(std::string_view headword, std::string_view content) {
    SubmitCommand(std::make_unique<BmCmdSetTemplate>(this, headword, content));
}

void BroltMemoDoc::SubmitCommand(std::unique_ptr<CCommand> command) {
    commands.Submit(std::move(command));
}
