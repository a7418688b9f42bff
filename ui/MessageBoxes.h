#pragma once

// The program's message boxes: captioned with its name, with a text of the
// message table or one of their own, shown through the seam.

#include <QString>
#include <QStringList>

#include <exception>

#include "support/Message.h"
#include "ui/UiSeam.h"

// A message box with message `id` or `text`, and `details` beneath it;
// returns the button pressed.
int ShowMessageId(MessageId id, unsigned style);
int ShowMessageText(const QString& text, unsigned style, const QString& details = QString());
// A question with a button for each of `choices` (see UiSeam::Choose);
// returns the index of the one pressed.
int ShowChoice(const QString& text, const QString& details, const QStringList& choices,
               int defaultChoice, int escapeChoice);
// A failure, with the exclamation icon: its text, and for a failure about a
// file the file's name and the system's reason beneath it. The one way a
// failure reaches the user.
void ShowException(const std::exception& e);
