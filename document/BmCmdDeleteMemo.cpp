#include "document/BmCmdDeleteMemo.h"

#include "document/BroltMemoDoc.h"
#include "memo/MemoMerge.h"
#include "support/Collation.h"

BmCmdDeleteMemo::BmCmdDeleteMemo(BroltMemoDoc* doc, std::string_view hw)
    : BmCommand(doc), existed(false), headword(hw), keyedUnder(CollationChanges()) {
    key.assign(CollationKey(hw, doc->Data().Encoding()));
    const std::size_t at = doc->Data().IndexOfKey(key);
    existed = at != BroltMemoData::npos;
    if (existed) {
        content.assign(doc->Data().ContentAt(at));
    }
}

BmCmdDeleteMemo::BmCmdDeleteMemo(BroltMemoDoc* doc, std::size_t index)
    : BmCommand(doc),
      existed(true),
      headword(doc->Data().HeadwordAt(index)),
      content(doc->Data().ContentAt(index)),
      key(doc->Data().KeyAt(index)),
      keyedUnder(CollationChanges()) {}

std::string_view BmCmdDeleteMemo::Key() {
    if (keyedUnder != CollationChanges()) {
        key.assign(CollationKey(headword, document->Data().Encoding()));
        keyedUnder = CollationChanges();
    }
    return key;
}

void BmCmdDeleteMemo::Do() {
    const std::string_view k = Key();
    BmCommand::Do();
    document->Data().EraseMemoWithKey(k);
    document->SetHeadwordToSelect({});
}

void BmCmdDeleteMemo::NoteReplaced(MemoBaseNotes& notes) const {
    notes.NoteMemo(headword, existed ? std::optional<std::string_view>(content) : std::nullopt,
                   document->Data().Encoding());
}

void BmCmdDeleteMemo::Undo() {
    const std::string_view k = Key();
    // Nothing may fail once the memo is back.
    LargeString select(headword);
    LargeString selectKey(k);
    document->Data().SetMemoWithKey(k, headword, content);
    BmCommand::Undo();
    document->SetHeadwordToSelect(std::move(select), std::move(selectKey));
}
