#pragma once

// What the window says about a save that met another program's version of
// the book on disk: the message after the two were merged, and the question
// when both changed the same memo differently.

#include <QString>
#include <QStringList>

#include <optional>

#include "memo/MemoMerge.h"

// The buttons of the conflict question, left to right; KeepBoth is the
// default (Enter loses nobody's text), DontSave the answer of Esc.
enum class ConflictAnswer { KeepBoth, KeepOurs, KeepTheirs, DontSave };
QStringList ConflictAnswerLabels();
// What the merge does with the answer; none for DontSave.
std::optional<ConflictChoice> ChoiceOf(ConflictAnswer answer);

// The question before a save whose merge with the file `fileName` (as shown)
// met conflicts; `report` is the merge as keeping both would do it.
QString ConflictQuestion(const QString& fileName, const MergeReport& report);
QString ConflictQuestionDetails(const MergeReport& report);

// The message after a merged save: what came from where and what became of
// each conflict under `choice`.
QString MergedText(const QString& fileName);
QString MergedDetails(const MergeReport& report, ConflictChoice choice);
