/*
 * Tests TFindDlg's search history and its OK checks. Run opens a dialog, puts text into the
 * editable combo box and closes it with done(result). The history comes from TFindDlg::History()
 * on the class, so every search recorded by one dialog is listed by the next. It keeps the oldest
 * entry first, while the combo lists the latest first and starts with an empty field. A repeated
 * search appears only once.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <memory>

#include "dialogs/BmDFind.h"
#include "support/Cp932.h"
#include "support/Message.h"
#include "tests/ui/ScriptedSeam.h"

namespace {

class FindDlgTest : public ::testing::Test {
  protected:
    static QComboBox* Combo(TFindDlg& dlg) { return dlg.findChild<QComboBox*>("cmbFindWord"); }
    // Opens a find dialog, enters `text` and closes it with `result`.
    std::unique_ptr<TFindDlg> Run(const QString& text, int result,
                                  TextEncoding encoding = TextEncoding::Cp932) {
        auto dlg = std::make_unique<TFindDlg>(nullptr, encoding);
        dlg->show();
        Combo(*dlg)->setEditText(text);
        // done(Accepted) runs the dialog's OK checks; a refused string leaves it open.
        dlg->done(result);
        return dlg;
    }
    static QStringList Items(TFindDlg& dlg) {
        QStringList items;
        for (int i = 0; i < Combo(dlg)->count(); ++i) {
            items << Combo(dlg)->itemText(i);
        }
        return items;
    }

    ScriptedSeam seam;
};

TEST_F(FindDlgTest, HistoryListsTheLatestSearchFirstWithAnEmptyField) {
    Run("A", QDialog::Accepted);
    Run("B", QDialog::Accepted);
    auto last = Run("A", QDialog::Accepted);
    EXPECT_EQ(last->result(), QDialog::Accepted);
    EXPECT_EQ(last->GetFindWord(), "A");

    TFindDlg next(nullptr, TextEncoding::Cp932);
    EXPECT_EQ(next.windowTitle(), "検索");
    // "A" searched again moves to the top and is not listed twice.
    EXPECT_EQ(Items(next).mid(0, 2), QStringList({"A", "B"}));
    EXPECT_EQ(Items(next).count("A"), 1);
    EXPECT_EQ(Combo(next)->currentText(), "");

    // Cancel records the text too, an empty one included.
    Run("", QDialog::Rejected);
    TFindDlg afterCancel(nullptr, TextEncoding::Cp932);
    EXPECT_EQ(Items(afterCancel).mid(0, 3), QStringList({"", "A", "B"}));
    // History() ends with the latest search, the reverse of the combo's order.
    EXPECT_EQ(TFindDlg::History().mid(TFindDlg::History().size() - 3), QStringList({"B", "A", ""}));
    EXPECT_TRUE(seam.shown.empty());
}

TEST_F(FindDlgTest, OkRefusesAnEmptyOrUnusableString) {
    auto empty = Run("", QDialog::Accepted);
    EXPECT_TRUE(empty->isVisible());
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.shown[0].text.toStdString(), Message(12));  // no search string
    EXPECT_EQ(seam.shown[0].style, 0x40u);
    // After the refusal the focus returns to the combo.
    EXPECT_EQ(empty->focusWidget(), Combo(*empty));

    auto emoji = Run("会議😀", QDialog::Accepted);
    EXPECT_TRUE(emoji->isVisible());
    ASSERT_EQ(seam.shown.size(), 2u);
    EXPECT_TRUE(seam.shown[1].text.contains("U+1F600"));
    // The message names the code point and the Shift_JIS encoding it cannot be written in.
    EXPECT_TRUE(seam.shown[1].text.contains("Shift_JIS"));
    EXPECT_EQ(Combo(*emoji)->currentText(), "会議😀");
    // A UTF-8 book holds it: the search text is its UTF-8 bytes.
    auto utf8 = Run("会議😀", QDialog::Accepted, TextEncoding::Utf8);
    EXPECT_EQ(utf8->result(), QDialog::Accepted);
    EXPECT_EQ(utf8->GetFindWord(), "会議😀");
    // The UTF-8 search shows no new box.
    EXPECT_EQ(seam.shown.size(), 2u);

    // Enter in the edit field presses OK.
    TFindDlg japanese(nullptr, TextEncoding::Cp932);
    japanese.show();
    // Key 0 with text delivers "会議" as input-method text, which QTest::keyClicks cannot type.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, "会議");
    QApplication::sendEvent(Combo(japanese)->lineEdit(), &typed);
    QTest::keyClick(Combo(japanese)->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(japanese.result(), QDialog::Accepted);
    // In a Cp932 book the search text is the CP932 bytes.
    EXPECT_EQ(japanese.GetFindWord(), cp932::EncodeUtf8("会議"));
}

}  // namespace
