/*
 * Import command. The first Do merges the source and records the headwords it put in and whether
 * it set the template. Each later Do puts back the contents and template that the preceding Undo
 * copied. The source is dropped after the first merge.
 */
#include "document/BmCmdImport.h"

#include "document/BroltMemoDoc.h"
#include "memo/MemoMerge.h"

BmCmdImport::BmCmdImport(BroltMemoDoc* doc, book_exchange::SourceBook from,
                         book_exchange::ImportReport* out)
    : BmCommand(doc), source(std::move(from)), report(out) {}

void BmCmdImport::Do() {
    BroltMemoData& data = document->Data();
    if (!merged) {
        // All or nothing: a refusal leaves the book as it was.
        *report = book_exchange::Merge(data, source);
        if (report->putIn.empty() && !report->templateSet) {
            // Thrown before merged is set and before BmCommand::Do, so the modified flag is
            // untouched.
            throw NothingNew{};
        }
        merged = true;
        headwords = report->putIn;
        templateSet = report->templateSet;
        source = {};
    } else {
        for (std::size_t i = 0; i < headwords.size(); ++i) {
            data.SetMemo(headwords[i], contents[i]);
        }
        if (templateSet) {
            data.SetTemplate(templateMemo.first, templateMemo.second);
        }
        // Swapping with an empty vector frees the copied contents' memory, not just their
        // elements.
        std::vector<std::string>().swap(contents);
    }
    BmCommand::Do();
}

void BmCmdImport::Undo() {
    BroltMemoData& data = document->Data();
    contents.resize(headwords.size());
    for (std::size_t i = 0; i < headwords.size(); ++i) {
        contents[i] = data.Content(headwords[i]);
    }
    if (templateSet) {
        templateMemo = {data.TemplateHeadword(), data.TemplateContent()};
    }
    // Copied first: nothing may fail once the memos go.
    for (const std::string& headword : headwords) {
        data.EraseMemo(headword);
    }
    if (templateSet) {
        data.SetTemplate({}, {});
    }
    BmCommand::Undo();
}

void BmCmdImport::NoteReplaced(MemoBaseNotes& notes) const {
    const TextEncoding encoding = document->Data().Encoding();
    for (const std::string& headword : headwords) {
        // Each imported headword is noted as having no memo before the run, and the template as
        // empty, since the merge sets it only where the book had none.
        notes.NoteMemo(headword, std::nullopt, encoding);
    }
    if (templateSet) {
        notes.NoteTemplate({}, {});
    }
}
