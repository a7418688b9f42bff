/*
 * Runs the search dialog: an editable combo box listing earlier search texts, plus switches for
 * loose and romaji matching. The caller sets the switches with SetSwitches before showing it, then
 * reads Switches() and the text in findWord afterwards. On OK, done keeps the dialog open when the
 * text is empty or holds a character the book's encoding cannot hold; every close that goes
 * through adds the text to a history shared by all instances.
 */
#include "dialogs/BmDFind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/DialogButtons.h"
#include "dialogs/DialogFont.h"
#include "ui/MemoText.h"
#include "ui/MessageBoxes.h"

namespace {

constexpr int kDesignedWidth = 312;
constexpr int kDesignedHeight = 74;

// One list for the whole process, built on first use; the oldest text comes first and the newest
// last.
QStringList& FindHistory() {
    static QStringList history;
    return history;
}

}  // namespace

const QStringList& TFindDlg::History() {
    return FindHistory();
}

void TFindDlg::Remember(const QString& text) {
    QStringList& history = FindHistory();
    // Each text is kept only once, and a repeated one moves to the end: remembering b in [a, b, c]
    // gives [a, c, b].
    history.removeAll(text);
    history.append(text);
}

QString TFindDlg::RefusalText(TextEncoding encoding, char32_t character) {
    // When UTF-8 would hold the character, the message explains how to convert the book; otherwise
    // the character is named and must be removed or replaced.
    if (Utf8WouldHold(encoding, character)) {
        return CannotHoldText(encoding, character) +
               "\nどのメモにも含まれないため、検索できません。"
               "ブックを UTF-8 に変換すると使えます（「名前を付けて保存」で"
               "「UTF-8 テキスト」を選ぶか、メモの編集でこの文字を入力します）。";
    }
    return QString(
               "検索文字列に使えない文字が含まれています: %1\n"
               "この文字を削除するか、別の文字に置き換えてください。")
        .arg(DescribeCharacter(character));
}

TFindDlg::TFindDlg(QWidget* owner, TextEncoding bookEncoding)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      encoding(bookEncoding) {
    setFont(DialogFont());
    setWindowTitle("検索");

    Label1 = new QLabel("検索文字列(&W):", this);
    Label1->setObjectName("Label1");
    cmbFindWord = new QComboBox(this);
    cmbFindWord->setObjectName("cmbFindWord");
    cmbFindWord->setEditable(true);
    // The history is kept here, not by the combo box; and no completion, so
    // the string searched for is exactly the one typed.
    cmbFindWord->setInsertPolicy(QComboBox::NoInsert);
    cmbFindWord->setCompleter(nullptr);
    cmbFindWord->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbFindWord->setMinimumContentsLength(8);
    cmbFindWord->setMinimumWidth(209);
    Label1->setBuddy(cmbFindWord);
    chkLoose = new QCheckBox("かな・全角半角・大文字小文字を区別しない(&L)", this);
    chkLoose->setObjectName("chkLoose");
    chkRomaji = new QCheckBox("ローマ字(&R)", this);
    chkRomaji->setObjectName("chkRomaji");
    chkRomaji->setToolTip("ローマ字で入力した文字列を、かなや漢字の読みとしても検索する");

    MakeOkCancelButtons(this, btnOK, btnCancel);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 14, 8, 6);
    layout->setVerticalSpacing(6);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(cmbFindWord, 0, 1);
    layout->addWidget(chkLoose, 1, 1);
    layout->addWidget(chkRomaji, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addSpacing(2);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons, 3, 0, 1, 2);
    setTabOrder(cmbFindWord, chkLoose);
    setTabOrder(chkLoose, chkRomaji);
    setTabOrder(chkRomaji, btnOK);
    setTabOrder(btnOK, btnCancel);
    setFixedSize(sizeHint().expandedTo(QSize(kDesignedWidth, kDesignedHeight)));

    // The most recent search first, the edit field empty.
    const QStringList& history = FindHistory();
    // Filled in reverse, so the newest text is item 0: the history [a, c, b] lists b, c, a.
    for (auto it = history.crbegin(); it != history.crend(); ++it) {
        cmbFindWord->addItem(*it);
    }
    // With no item selected and the edit text cleared, the field starts empty even though the list
    // has entries.
    cmbFindWord->setCurrentIndex(-1);
    cmbFindWord->clearEditText();
    cmbFindWord->setFocus();
}

void TFindDlg::SetSwitches(const SearchSwitches& switches, bool romajiAvailable,
                           const QString& why) {
    chkLoose->setChecked(switches.loose);
    chkRomaji->setChecked(switches.romaji);
    // When romaji is unavailable, the box keeps its stored check state but is disabled, and its
    // tooltip gives the reason instead of the help text.
    chkRomaji->setEnabled(romajiAvailable);
    if (!romajiAvailable) {
        chkRomaji->setToolTip(why);
    }
}

SearchSwitches TFindDlg::Switches() const {
    return {chkLoose->isChecked(), chkRomaji->isChecked()};
}

void TFindDlg::done(int result) {
    const QString text = cmbFindWord->currentText();
    if (result == Accepted) {
        if (text.isEmpty()) {
            ShowMessageId(this, MessageId::NoSearchText, MB_ICONINFORMATION);
            cmbFindWord->setFocus();
            return;
        }
        // A character the book's encoding cannot hold cannot be in any memo.
        cp932::Unencodable bad;
        // findWord receives the bytes in the book's encoding. On failure, bad names the offending
        // character and it is selected in the line edit so the user sees what to change.
        if (!QStringToMemo(text, encoding, findWord, &bad)) {
            ShowMessageText(this, RefusalText(encoding, bad.character), MB_ICONINFORMATION);
            cmbFindWord->setFocus();
            SelectCharacter(cmbFindWord->lineEdit(), bad);
            return;
        }
    }
    // Every close records the text, also an empty one.
    Remember(text);
    QDialog::done(result);
}
