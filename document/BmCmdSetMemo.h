#pragma once

#include <string>
#include <string_view>

#include "document/BmCommand.h"
#include "support/LargeMemory.h"

// Adds a memo, or replaces the content of an existing one.
class BmCmdSetMemo : public BmCommand {
  public:
    BmCmdSetMemo(BroltMemoDoc* doc, std::string_view headword, std::string_view content);
    void Do() override;
    void Undo() override;
    void NoteReplaced(MemoBaseNotes& notes) const override;

  private:
    // Puts `content` in place and keeps the content it replaced.
    void SwapContent();

    bool isNew;
    LargeString previousSelection;
    std::string headword;
    std::string content;  // the content the next run puts in place
};
