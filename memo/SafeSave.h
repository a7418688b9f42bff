#pragma once

#include <string>

class BroltMemoData;

// Writes the store to `path` so that at every instant the name holds either
// the complete previous file or the complete new one: the new content goes to
// a temporary file in the same directory, reaches the disk, and only then
// takes the name. With `makeBackup` the previous version is kept under the
// backup name (memo.txt -> memo.bak), replacing an older backup.
//
// The saved file keeps the owner, group, permission bits and extended
// attributes of the file it replaces (as far as we may set them); a symbolic
// link stays a link and the save goes to its target, beside which the backup
// stands.
//
// Refused before anything is written: a book the file format cannot hold
// (runtime_error naming the memo), a target that is not a regular file or is
// read-only (file_error with message 11). On failure the temporary file is
// removed and nothing else changes: file_error with message 10 when the file
// cannot be given the backup name (it is gone, say), message 9 when the old
// backup cannot be replaced, message 11 with the system's reason when
// writing fails.
void SaveMemoFile(const BroltMemoData& data, const std::string& path, bool makeBackup);

// The backup name of a memo file: memo.txt -> memo.bak, notes -> notes.bak,
// and memo.bak -> memo.bak.bak, so that a book is never its own backup.
std::string BackupName(const std::string& path);

// A regular file the user may not write, or one without any write
// permission (protected on purpose, also from root).
bool IsReadOnlyBook(const std::string& path);
