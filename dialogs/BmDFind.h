#pragma once

#include <QDialog>
#include <QStringList>

#include <string>

#include "support/TextEncoding.h"
#include "ui/Settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// Asks for the string to search for in all memos, offering the strings
// searched for earlier in this run of the program, and how it matches.
class TFindDlg : public QDialog {
    Q_OBJECT

  public:
    // The search is in a book of `encoding`.
    TFindDlg(QWidget* owner, TextEncoding encoding);

    // After OK: the search string, in the book's encoding.
    const std::string& GetFindWord() const { return findWord; }

    // The switches of how the text matches, as shown and as left. Romaji
    // may be unavailable, for the reason `why` (its tool tip).
    void SetSwitches(const SearchSwitches& switches, bool romajiAvailable, const QString& why);
    SearchSwitches Switches() const;

    // Closing with OK refuses an empty string; every close records the text
    // in the history.
    void done(int result) override;

    // The strings of this run, oldest first, newest last, each once. Kept
    // for the whole run, never written anywhere.
    static const QStringList& History();
    // Puts `text` at the newest end of the history (once): the tool bar's
    // search field records its searches here too.
    static void Remember(const QString& text);
    // Why a search text cannot be used in a book of `encoding`: it holds
    // `character`, which the encoding cannot hold (and so no memo can); for
    // a Shift-JIS book, that a book converted to UTF-8 could.
    static QString RefusalText(TextEncoding encoding, char32_t character);

  private:
    QLabel* Label1;
    QComboBox* cmbFindWord;
    QCheckBox* chkLoose;
    QCheckBox* chkRomaji;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    std::string findWord;
    TextEncoding encoding;
};
