/*
 * Routes every message box through Seam(), always captioned with the program's name from the
 * message table. ShowMessageId and ShowException go through ShowMessageText, while ShowChoice goes
 * straight to the seam's Choose.
 */
#include "ui/MessageBoxes.h"

#include "support/FileError.h"
#include "ui/PathName.h"

int ShowMessageText(QWidget* parent, const QString& text, unsigned style, const QString& details) {
    return Seam().MessageBox(parent, QString::fromStdString(Message(MessageId::AppName)), text,
                             style, details);
}

int ShowMessageId(QWidget* parent, MessageId id, unsigned style) {
    return ShowMessageText(parent, QString::fromStdString(Message(id)), style);
}

int ShowChoice(QWidget* parent, const QString& text, const QString& details,
               const QStringList& choices, int defaultChoice, int escapeChoice) {
    return Seam().Choose(parent, QString::fromStdString(Message(MessageId::AppName)), text, details,
                         choices, defaultChoice, escapeChoice);
}

void ShowException(QWidget* parent, const std::exception& e) {
    QString details;
    // A file_error adds the file's name, decoded from its bytes, with its reason on the line below
    // as the details. Any other failure shows its text alone.
    if (const auto* f = dynamic_cast<const file_error*>(&e)) {
        details = FromPath(f->path()) + "\n" + QString::fromStdString(f->reason());
    }
    ShowMessageText(parent, QString::fromUtf8(e.what()), MB_ICONEXCLAMATION, details);
}
