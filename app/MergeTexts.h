#pragma once

// What the window says about a save that met another program's version of
// the book on disk: the message after the two were merged, and the question
// when both changed the same memo differently.

#include <QString>
#include <QStringList>

#include <optional>

#include "memo/MemoMerge.h"
#include "support/TextEncoding.h"

// The buttons of the conflict question, left to right; KeepBoth is the
// default (Enter loses nobody's text), DontSave the answer of Esc.
enum class ConflictAnswer { KeepBoth, KeepOurs, KeepTheirs, DontSave };
QStringList ConflictAnswerLabels();
// What the merge does with the answer; none for DontSave.
std::optional<ConflictChoice> ChoiceOf(ConflictAnswer answer);

// The question before a save whose merge with the file `fileName` (as shown)
// met conflicts; `report` is the merge as keeping both would do it, its
// headwords in `encoding` (the book's and the file's: a merge never mixes).
QString ConflictQuestion(const QString& fileName, const MergeReport& report, TextEncoding encoding);
QString ConflictQuestionDetails(const MergeReport& report, TextEncoding encoding);

// The message after a merged save: what came from where and what became of
// each conflict under `choice`.
QString MergedText(const QString& fileName);
QString MergedDetails(const MergeReport& report, ConflictChoice choice, TextEncoding encoding);

// Why a save over `fileName` (as shown) did not merge: the book on disk is
// in `theirs`, this one in `ours` or converted since it was read. Ends with
// the question whether to save under another name.
QString EncodingsDifferQuestion(const QString& fileName, TextEncoding ours, TextEncoding theirs);
