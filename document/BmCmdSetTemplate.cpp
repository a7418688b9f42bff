/*
 * Template command whose Do and Undo are the same swap: the stored pair and the document's
 * template trade places, so the pair always holds what the next run puts in.
 */
#include "document/BmCmdSetTemplate.h"

#include "document/BroltMemoDoc.h"
#include "memo/MemoMerge.h"

BmCmdSetTemplate::BmCmdSetTemplate(BroltMemoDoc* doc, std::string_view headword,
                                   std::string_view content)
    : BmCommand(doc), templateHeadword(headword), templateContent(content) {}

void BmCmdSetTemplate::SwapTemplate() {
    // The present template is copied before SetTemplate replaces it.
    std::string headword = document->TemplateHeadword();
    std::string content = document->TemplateContent();
    document->Data().SetTemplate(templateHeadword, templateContent);
    templateHeadword.swap(headword);
    templateContent.swap(content);
}

void BmCmdSetTemplate::Do() {
    BmCommand::Do();
    SwapTemplate();
}

void BmCmdSetTemplate::NoteReplaced(MemoBaseNotes& notes) const {
    notes.NoteTemplate(templateHeadword, templateContent);  // swapped in by the run
}

void BmCmdSetTemplate::Undo() {
    SwapTemplate();
    BmCommand::Undo();
}
