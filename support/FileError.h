#pragma once

#include <stdexcept>
#include <string>

#include "support/Message.h"

// The program's own reasons for a failure about a file, named so that a
// front end in another language can word them itself (reason() holds the
// program's text, as the window shows it).
enum class FileProblem {
    System,              // the system's error code() alone
    NotRegularFile,      // neither a regular file nor a folder, pipe or device
    NamedPipe,           // a FIFO: no memo book
    Device,              // a character or block device: no memo book
    SpecialFile,         // a save over something that is not a regular file
    ReadOnly,            // no write permission, or none for the user
    ChangedMeanwhile,    // another program wrote the book during the save
    Mounted,             // a mount point of its own; code() is EBUSY
    SaveRunning,         // another program holds the book's lock file
    FolderSaveRunning,   // another program holds the lock of the book's folder
    LockFileUnopenable,  // subject() names the lock file; code() says why
    NoLocks,             // the file system gives no flock; code() is its answer
};

// A failure concerning one file, as the user is told of it: what() is the
// message itself (a text of the message table, shown exactly as it stands),
// and the file's name and the reason go beneath it.
class file_error : public std::runtime_error {
  public:
    // The reason is the system's text for `code`.
    file_error(MessageId message, std::string path, int code);
    // A reason of the program's own; `code` is the system's error behind it
    // (0 for none), `subject` a name the reason mentions.
    file_error(MessageId message, std::string path, FileProblem problem, int code = 0,
               std::string subject = {});

    const std::string& path() const noexcept { return path_; }
    const std::string& reason() const noexcept { return reason_; }
    // The system's error code, 0 when the reason is the program's own alone.
    int code() const noexcept { return code_; }
    // The number of what() in the message table.
    MessageId message() const noexcept { return message_; }
    FileProblem problem() const noexcept { return problem_; }
    const std::string& subject() const noexcept { return subject_; }

  private:
    std::string path_;
    std::string reason_;
    int code_ = 0;
    MessageId message_;
    FileProblem problem_ = FileProblem::System;
    std::string subject_;
};
