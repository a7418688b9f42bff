#pragma once

// File paths cross between Qt and the core here: the core holds them as the
// bytes the file system takes, Qt as text in the file system's encoding.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <string_view>

inline std::string ToPath(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

inline QString FromPath(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

// A path as a command-line argument of another instance of the program.
// Arguments cross as text, so a name that is not valid UTF-8 goes as a
// file URL with its bytes percent-encoded; PathFromArgument takes it back.
QString PathArgument(const std::string& path);
// The path an argument names: a file URL's bytes, else the argument's own.
std::string PathFromArgument(std::string_view argument);
