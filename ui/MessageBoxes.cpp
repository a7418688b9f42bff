#include "ui/MessageBoxes.h"

#include <QApplication>

#include "support/FileError.h"
#include "ui/PathName.h"

int ShowMessageText(const QString& text, unsigned style, const QString& details) {
    return Seam().MessageBox(QApplication::activeWindow(),
                             QString::fromStdString(Message(MessageId::AppName)), text, style,
                             details);
}

int ShowMessageId(MessageId id, unsigned style) {
    return ShowMessageText(QString::fromStdString(Message(id)), style);
}

int ShowChoice(const QString& text, const QString& details, const QStringList& choices,
               int defaultChoice, int escapeChoice) {
    return Seam().Choose(QApplication::activeWindow(),
                         QString::fromStdString(Message(MessageId::AppName)), text, details,
                         choices, defaultChoice, escapeChoice);
}

void ShowException(const std::exception& e) {
    QString details;
    if (const auto* f = dynamic_cast<const file_error*>(&e)) {
        details = FromPath(f->path()) + "\n" + QString::fromStdString(f->reason());
    }
    ShowMessageText(QString::fromUtf8(e.what()), MB_ICONEXCLAMATION, details);
}
