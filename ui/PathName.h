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
