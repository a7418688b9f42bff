#pragma once

#include <string>

// The program's numbered messages: the texts shown to the user outside the
// windows' own labels. The numbers are those of the message table.
enum class MessageId : int {
    AppName = 0,              // "Brolteck/Memo": the caption of every message box
    TitleSuffix = 1,          // " - Brolteck/Memo" after the file name in the title
    EditMemoCaption = 2,      // the edit dialog adding or editing a memo
    EditTemplateCaption = 3,  // the edit dialog in template mode
    Untitled = 4,             // the title's name for a book without a file
    AddMemo = 5,
    EditMemo = 6,
    DeleteMemo = 7,
    EditTemplate = 8,
    BackupNotReplaced = 9,  // the old backup cannot be deleted
    BackupNotMade = 10,     // the file cannot be given the backup name
    NotSaved = 11,
    NoSearchText = 12,
    CannotOpen = 13,
    FileAccessError = 14,
    SaveChanges = 15,        // the unsaved-changes question
    SaveFailedDiscard = 16,  // saving failed: discard and quit?
    DiscardAndQuit = 17,
    NoHeadword = 18,
    HeadwordExists = 19,
    DuplicateHeadwords = 20,
    EmptyLine = 21,
    NotFound = 22,
    FileWord = 23,
    CannotBeOpened = 24,
    CannotBeCreated = 25,
    CountFormat = 26,  // "%d/%d件": position and count in the status bar
};

// The text of message `id` of the program's message table (UTF-8). Unknown
// numbers give the empty text. The reference stays valid until the program ends.
const std::string& Message(int id);
inline const std::string& Message(MessageId id) {
    return Message(static_cast<int>(id));
}
