#include "support/FileError.h"

#include <utility>

#include "support/OsError.h"

file_error::file_error(const std::string& message, std::string path, int code)
    : std::runtime_error(message),
      path_(std::move(path)),
      reason_(os_error(code).text),
      code_(code) {}

file_error::file_error(const std::string& message, std::string path, std::string reason)
    : std::runtime_error(message), path_(std::move(path)), reason_(std::move(reason)) {}

file_error::file_error(const std::string& message, std::string path, std::string reason, int code)
    : std::runtime_error(message),
      path_(std::move(path)),
      reason_(std::move(reason)),
      code_(code) {}
