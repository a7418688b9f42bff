/*
 * Each command takes the modified flag when made; doing sets it and undoing restores that value.
 */
#include "document/BmCommand.h"

#include "document/BroltMemoDoc.h"

BmCommand::BmCommand(BroltMemoDoc* doc) : BmCmdBase(doc), savedModified(doc->GetModified()) {}

void BmCommand::Do() {
    document->SetModified(true);
}

void BmCommand::Undo() {
    document->SetModified(savedModified);
}
