#pragma once

#include "command/CCommand.h"

class BroltMemoDoc;
class MemoBaseNotes;

// A command that changes one memo document, which outlives it.
class BmCmdBase : public CCommand {
  public:
    explicit BmCmdBase(BroltMemoDoc* doc) : document(doc) {}

    // Notes what the store held, before the command's last run, of what the
    // command changed. Only for a command that is done (not undone): the
    // document's changes since its base are what its done commands replaced.
    virtual void NoteReplaced(MemoBaseNotes& notes) const = 0;

  protected:
    BroltMemoDoc* document;
};

// Keeps the document's modified flag right across do and undo: undoing every
// command since the last new, open or save makes the document unmodified.
class BmCommand : public BmCmdBase {
  public:
    explicit BmCommand(BroltMemoDoc* doc);
    void Do() override;
    void Undo() override;

  private:
    bool savedModified;
};
