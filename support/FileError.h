#pragma once

#include <stdexcept>
#include <string>

// A failure concerning one file, as the user is told of it: what() is the
// message itself (a text of the message table, shown exactly as it stands),
// and the file's name and the system's reason go beneath it.
class file_error : public std::runtime_error {
  public:
    // The reason is the system's text for `code`.
    file_error(const std::string& message, std::string path, int code);
    // A reason of the program's own, for failures without an error code.
    file_error(const std::string& message, std::string path, std::string reason);
    // A reason of the program's own that goes back to the system's error `code`.
    file_error(const std::string& message, std::string path, std::string reason, int code);

    const std::string& path() const noexcept { return path_; }
    const std::string& reason() const noexcept { return reason_; }
    // The system's error code, 0 when the reason is the program's own alone.
    int code() const noexcept { return code_; }

  private:
    std::string path_;
    std::string reason_;
    int code_ = 0;
};
