#pragma once

#include <cstddef>
#include <string_view>

#include "document/BmCommand.h"
#include "memo/HeldMemo.h"

// Deletes a memo; undo puts it back with the content it had.
class BmCmdDeleteMemo : public BmCommand {
  public:
    BmCmdDeleteMemo(BroltMemoDoc* doc, std::string_view headword);
    // The memo at `index` of the store.
    BmCmdDeleteMemo(BroltMemoDoc* doc, std::size_t index);
    void Do() override;
    void Undo() override;
    void NoteReplaced(MemoBaseNotes& notes) const override;

  private:
    // Keys the memo again after a change of the collation, and only then:
    // a headword of megabytes takes a tenth of a second to key.
    void Rekey();

    bool existed;
    // The memo as the store held it: its record, shared and not copied, so
    // that a memo of megabytes is neither keyed nor written out again to be
    // deleted and put back.
    HeldMemo memo;
    unsigned keyedUnder;
};
