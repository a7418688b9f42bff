#pragma once

// A file written whole or not at all: the bytes go to a temporary file
// beside it (see SiblingFiles.h), reach the disk, and only then take its
// name, so that the name holds either the previous file or the complete new
// one. The new file keeps the owner, group and permission bits of the file
// it replaces; a symbolic link stays a link and the write goes to its target.
// For files other than memo books (a book's save is SaveMemoFile's).

#include <string>
#include <string_view>

class SafeFileWriter {
  public:
    // Begins the file; file_error (message 11, "not saved") when the
    // temporary file cannot be made, as for every failure below.
    explicit SafeFileWriter(std::string path);
    // Removes the temporary file unless Commit() put it in place.
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    void Write(std::string_view bytes);
    // Puts the file in place, on disk when this returns.
    void Commit();

  private:
    void Flush();
    [[noreturn]] void Fail(int error);

    std::string path_;    // as the user named it, for messages
    std::string target_;  // the file the name stands for
    std::string temp_;
    int fd_ = -1;
    std::string buffer_;
};
