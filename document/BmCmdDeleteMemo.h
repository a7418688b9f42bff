#pragma once

#include <cstddef>
#include <string_view>

#include "document/BmCommand.h"
#include "support/LargeMemory.h"

// Deletes a memo; undo puts it back with the content it had.
class BmCmdDeleteMemo : public BmCommand {
  public:
    BmCmdDeleteMemo(BroltMemoDoc* doc, std::string_view headword);
    // The memo at `index` of the store, with the key the store holds.
    BmCmdDeleteMemo(BroltMemoDoc* doc, std::size_t index);
    void Do() override;
    void Undo() override;
    void NoteReplaced(MemoBaseNotes& notes) const override;

  private:
    // The headword's key under the collation in force, made again only
    // after a change of it: a headword of megabytes takes a tenth of a
    // second to key.
    std::string_view Key();

    bool existed;
    // Megabytes at times: kept on huge pages, which fill without a fault a page.
    LargeString headword;
    LargeString content;
    LargeString key;
    unsigned keyedUnder;
};
