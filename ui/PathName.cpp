/*
 * Turns a file path into a command-line argument for another instance and back. A path that is
 * valid UTF-8 goes as itself; any other path goes as an absolute file URL whose bytes are
 * percent-encoded, and PathFromArgument decodes that back to the same bytes.
 */
#include "ui/PathName.h"

#include <QDir>
#include <QUrl>

namespace {

constexpr std::string_view kFileUrl = "file://";

bool ValidUtf8(std::string_view bytes) {
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // The bytes are valid UTF-8 exactly when decoding and re-encoding gives them back unchanged,
    // since invalid bytes come back as U+FFFD.
    return QString::fromUtf8(data).toUtf8() == data;
}

}  // namespace

QString PathArgument(const std::string& path) {
    if (ValidUtf8(path) && !path.starts_with(kFileUrl)) {
        QString argument = QString::fromStdString(path);
        if (argument.startsWith('-')) {
            argument.prepend("./");  // a file name, not an option of the new instance
        }
        return argument;
    }
    QByteArray bytes = QByteArray::fromStdString(path);
    // A relative path is made absolute against the current directory, because the receiving
    // instance may run elsewhere and a file URL names an absolute path.
    if (!bytes.startsWith('/')) {
        bytes.prepend(QFile::encodeName(QDir::currentPath()) + '/');
    }
    return QString::fromLatin1(kFileUrl.data(), kFileUrl.size()) +
           QString::fromLatin1(bytes.toPercentEncoding("/"));
}

std::string PathFromArgument(std::string_view argument) {
    if (!argument.starts_with(kFileUrl)) {
        return std::string(argument);
    }
    const QUrl url(QString::fromUtf8(argument.data(), static_cast<qsizetype>(argument.size())));
    if (!url.isLocalFile()) {
        return std::string(argument);
    }
    // The fully encoded path is decoded as raw bytes, not as UTF-8, so a name that is not valid
    // UTF-8 comes back byte for byte.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}
