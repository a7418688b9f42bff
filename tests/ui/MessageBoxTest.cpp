// The program's message boxes as the desktop shows them: wide enough for
// their title and for a path on one line, within the screen.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "tests/ui/ModalAnswer.h"
#include "ui/MessageBoxes.h"

namespace {

TEST(MessageBoxes, AreWideEnoughForTheirTitleAndAPath) {
    const QString path = "/home/someone/Documents/notes/2026/projects/brolteck/memo-book.txt";
    for (const QString& details : {QString(), path}) {
        int width = 0;
        int needed = 0;
        auto answered = AnswerNextDialog([&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            width = box->width();
            const QFontMetrics metrics(box->font());
            needed = std::max(metrics.horizontalAdvance(box->windowTitle()),
                              metrics.horizontalAdvance(details));
            box->accept();
        });
        ShowMessageText(nullptr, "短い。", MB_ICONINFORMATION, details);
        ASSERT_TRUE(*answered);
        EXPECT_GE(width, 360);
        EXPECT_GT(width, needed);
        EXPECT_LE(width, QGuiApplication::primaryScreen()->availableGeometry().width());
    }
}

}  // namespace
