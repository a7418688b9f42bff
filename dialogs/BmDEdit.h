#pragma once

#include <QDialog>

#include <cstddef>
#include <functional>
#include <string>

class BroltMemoDoc;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

// The modal dialog in which the user enters a memo's headword and content:
// adding a memo, editing one, or editing the template. It only collects and
// checks the text; the caller makes the change through the document.
//
// A memo (or template) too long to edit here (ShownText.h: a headword, a
// line or the whole beyond the bounds) would freeze the dialog while Qt lays
// it out, and a field cut to fit would be saved cut. It shows as the main
// window shows it, in part and marked, nothing can be edited and OK is off:
// the memo stays whole. Adding a memo from such a template starts empty.
class TEditMemoDlg : public QDialog {
    Q_OBJECT

  public:
    // `document` is consulted for the prefill and for unique headwords; not owned.
    TEditMemoDlg(QWidget* owner, bool templateMode, const BroltMemoDoc* document);

    // Before showing: the headword of the memo to edit (it must exist).
    void SetEntryWord(std::string headword) { entryWord = std::move(headword); }
    // The same by the memo's row in the book, which spares looking the
    // headword up: a long one takes a while to key.
    void SetEntryRow(std::size_t row) { entryRow = row; }
    // The memo was too long to edit: it is only shown (see above).
    bool ViewOnly() const { return viewOnly; }
    // How the dialog has the book converted to UTF-8 when the user types a
    // character its Shift-JIS cannot hold and accepts the offer to convert:
    // true when the book is UTF-8 now (else the caller told why not).
    // Without it the character is refused, as in a UTF-8 book U+001A is.
    void SetConvertToUtf8(std::function<bool()> convert) { convertToUtf8 = std::move(convert); }
    // After OK: the headword and the content (lines joined by CR LF, the
    // last one ended by LF), in the book's encoding (which may have changed
    // while the dialog was open). The dialog shows the content without its
    // final line break.
    const std::string& GetEntryWord() const { return entryWord; }
    const std::string& GetContent() const { return content; }

    // Closing with OK first checks the entry and may refuse; every close
    // stores the dialog's size.
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();
    bool FormCloseQuery();
    void LoadSize();
    void SaveSize();
    void UpdateOkButton();
    // The headword or the content differs from what the dialog showed.
    bool Edited() const;
    // A refusal: the message, then the focus on the field to mend.
    void Refuse(const QString& text, QWidget* field);
    // A field's text in the book's encoding. A character it cannot hold is
    // refused, or in a Shift-JIS book the conversion to UTF-8 is offered:
    // Converted when the book was converted (nothing is in `out`).
    enum class Encoded { Ok, Refused, Converted };
    Encoded Encode(const QString& text, std::string& out, QWidget* field);
    // The bytes the dialog keeps, after the book was converted to UTF-8.
    void BookConverted();

    QLabel* lblEntryWord;
    QLineEdit* edtEntryWord;
    QLabel* Label1;
    QPlainTextEdit* memoContent;
    QLabel* lblTooLong;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    const BroltMemoDoc* document;
    bool templateMode;
    std::function<bool()> convertToUtf8;
    std::string entryWord;
    std::string content;
    // What FormShow put into the fields, as bytes and as shown.
    std::string loadedHeadword;
    std::string loadedContent;
    QString shownHeadword;
    QString shownContent;
    std::size_t entryRow = static_cast<std::size_t>(-1);
    bool viewOnly = false;
};
