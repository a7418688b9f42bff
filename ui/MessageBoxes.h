#pragma once

// The program's message boxes: captioned with its name, with a text of the
// message table or one of their own, shown through the seam. Each names its
// parent, the window it belongs to (the main window, or the dialog that asks):
// under Wayland a box without one is a window of its own, which the desktop
// may hide behind the window that waits for it.

#include <QString>
#include <QStringList>

#include <exception>

#include "support/Message.h"
#include "ui/UiSeam.h"

// A message box over `parent` with message `id` or `text`, and `details`
// beneath it; returns the button pressed.
int ShowMessageId(QWidget* parent, MessageId id, unsigned style);
int ShowMessageText(QWidget* parent, const QString& text, unsigned style,
                    const QString& details = QString());
// A question with a button for each of `choices` (see UiSeam::Choose);
// returns the index of the one pressed.
int ShowChoice(QWidget* parent, const QString& text, const QString& details,
               const QStringList& choices, int defaultChoice, int escapeChoice);
// A failure, with the exclamation icon: its text, and for a failure about a
// file the file's name and the system's reason beneath it. The one way a
// failure reaches the user.
void ShowException(QWidget* parent, const std::exception& e);
