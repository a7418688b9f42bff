#pragma once

#include <string>
#include <string_view>

#include "document/BmCommand.h"

// Replaces the template; leaves the headword to select alone.
class BmCmdSetTemplate : public BmCommand {
  public:
    BmCmdSetTemplate(BroltMemoDoc* doc, std::string_view headword, std::string_view content);
    void Do() override;
    void Undo() override;
    void NoteReplaced(MemoBaseNotes& notes) const override;

  private:
    void SwapTemplate();

    std::string templateHeadword;  // the pair the next run puts in place
    std::string templateContent;
};
