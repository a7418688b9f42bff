/*
 * Delete command that holds the memo's record so that undo puts it back as it was. The record is
 * keyed again only when the collation counter has moved since it was last keyed.
 */
#include "document/BmCmdDeleteMemo.h"

#include "document/BroltMemoDoc.h"
#include "memo/MemoMerge.h"
#include "support/Collation.h"

BmCmdDeleteMemo::BmCmdDeleteMemo(BroltMemoDoc* doc, std::string_view hw)
    : BmCommand(doc), existed(false), keyedUnder(CollationChanges()) {
    BroltMemoData& data = doc->Data();
    const std::string key = CollationKey(hw, data.Encoding());
    const std::size_t at = data.IndexOfKey(key);
    // When no memo has the key, the held memo has empty content and existed is false, so
    // NoteReplaced notes that no memo was there.
    existed = at != BroltMemoData::npos;
    memo = existed ? data.HoldMemoAt(at) : HeldMemo(key, hw, {});
}

BmCmdDeleteMemo::BmCmdDeleteMemo(BroltMemoDoc* doc, std::size_t index)
    : BmCommand(doc),
      existed(true),
      memo(doc->Data().HoldMemoAt(index)),
      keyedUnder(CollationChanges()) {}

void BmCmdDeleteMemo::Rekey() {
    if (keyedUnder != CollationChanges()) {
        const std::string_view hw = memo.Headword();
        memo = HeldMemo(CollationKey(hw, document->Data().Encoding()), hw, memo.Content());
        keyedUnder = CollationChanges();
    }
}

void BmCmdDeleteMemo::Do() {
    Rekey();
    BmCommand::Do();
    document->Data().EraseMemoWithKey(memo.Key());
    // The selection is cleared because the deleted headword is gone.
    document->SetHeadwordToSelect({});
}

void BmCmdDeleteMemo::NoteReplaced(MemoBaseNotes& notes) const {
    notes.NoteMemo(memo.Headword(),
                   existed ? std::optional<std::string_view>(memo.Content()) : std::nullopt,
                   document->Data().Encoding());
}

void BmCmdDeleteMemo::Undo() {
    Rekey();
    // Nothing may fail once the memo is back.
    HeldMemo select(memo);
    document->Data().PutMemo(memo);
    BmCommand::Undo();
    document->SetMemoToSelect(std::move(select));
}
