#include "document/BmCmdDeleteMemo.h"

#include "document/BroltMemoDoc.h"
#include "memo/MemoMerge.h"

BmCmdDeleteMemo::BmCmdDeleteMemo(BroltMemoDoc* doc, std::string_view hw)
    : BmCommand(doc), existed(doc->Exists(hw)), headword(hw), content(doc->Content(hw)) {}

void BmCmdDeleteMemo::Do() {
    BmCommand::Do();
    document->Data().EraseMemo(headword);
    document->SetHeadwordToSelect({});
}

void BmCmdDeleteMemo::NoteReplaced(MemoBaseNotes& notes) const {
    notes.NoteMemo(headword, existed ? &content : nullptr, document->Data().Encoding());
}

void BmCmdDeleteMemo::Undo() {
    std::string select(headword);  // nothing may fail once the memo is back
    document->Data().SetMemo(headword, content);
    BmCommand::Undo();
    document->SetHeadwordToSelect(std::move(select));
}
