#pragma once

#include <string>
#include <utility>
#include <vector>

#include "document/BmCommand.h"
#include "memo/BookImport.h"

// Memos from another program merged into the book (book_exchange::Merge)
// as one change: undo takes out every memo it put in, and the template it
// set where the book had none; nothing else was touched.
class BmCmdImport : public BmCommand {
  public:
    // The first run merges `source` and leaves the merge's report in
    // `*report`, which must outlive that run.
    BmCmdImport(BroltMemoDoc* doc, book_exchange::SourceBook source,
                book_exchange::ImportReport* report);
    // The first run raises import_error, changing nothing, where a row
    // cannot go in, and NothingNew when the book already held every memo.
    void Do() override;
    void Undo() override;
    void NoteReplaced(MemoBaseNotes& notes) const override;

    // The source added nothing: no change to record.
    struct NothingNew {};

  private:
    book_exchange::SourceBook source;  // until the first run
    book_exchange::ImportReport* report;
    bool merged = false;
    std::vector<std::string> headwords;  // put in, in the book's encoding
    std::vector<std::string> contents;   // theirs while undone
    bool templateSet = false;
    std::pair<std::string, std::string> templateMemo;  // while undone
};
