#include "dialogs/BmDEdit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QValidator>

#include <exception>

#include "dialogs/DialogButtons.h"
#include "dialogs/DialogFont.h"
#include "document/BroltMemoDoc.h"
#include "memo/MemoFormat.h"
#include "support/Message.h"
#include "ui/MemoText.h"
#include "ui/MessageBoxes.h"
#include "ui/Settings.h"
#include "ui/ShownText.h"

namespace {

constexpr int kDesignedWidth = 432;
constexpr int kDesignedHeight = 313;
const char* const kSizeSection = "MemoDlg";

// A headword is one line: line breaks pasted into the field become blanks,
// so nothing of the pasted text is lost and none of it splits the memo file.
class SingleLineValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input.replace(QLatin1String("\r\n"), QLatin1String(" "));
        for (QChar& c : input) {
            if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator ||
                c == QChar::ParagraphSeparator) {
                c = u' ';
            }
        }
        return Acceptable;
    }
};

}  // namespace

TEditMemoDlg::TEditMemoDlg(QWidget* owner, bool templateMode_, const BroltMemoDoc* document_)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      document(document_),
      templateMode(templateMode_) {
    setFont(DialogFont());

    lblEntryWord = new QLabel("見出し語(&E):", this);
    lblEntryWord->setObjectName("lblEntryWord");
    edtEntryWord = new QLineEdit(this);
    edtEntryWord->setObjectName("edtEntryWord");
    edtEntryWord->setValidator(new SingleLineValidator(edtEntryWord));
    lblEntryWord->setBuddy(edtEntryWord);

    Label1 = new QLabel("内容(&O):", this);
    Label1->setObjectName("Label1");
    memoContent = new QPlainTextEdit(this);
    memoContent->setObjectName("memoContent");
    memoContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoContent->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memoContent->setTabChangesFocus(true);
    Label1->setBuddy(memoContent);
    // Why a memo too long to edit is only shown, or the template not used.
    lblTooLong = new QLabel(this);
    lblTooLong->setObjectName("lblTooLong");
    lblTooLong->setWordWrap(true);
    lblTooLong->hide();

    MakeOkCancelButtons(this, btnOK, btnCancel);

    // The designed geometry: fields full width, the content growing with the
    // window, the buttons at the bottom right.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addSpacing(2);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 8, 6, 5);
    layout->setSpacing(2);
    layout->addWidget(lblEntryWord);
    layout->addWidget(edtEntryWord);
    layout->addSpacing(6);
    layout->addWidget(Label1);
    layout->addWidget(memoContent, 1);
    layout->addWidget(lblTooLong);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    setTabOrder(edtEntryWord, memoContent);
    setTabOrder(memoContent, btnOK);
    setTabOrder(btnOK, btnCancel);

    // The stored size, and the template shown in blue.
    LoadSize();
    if (templateMode) {
        for (QWidget* field :
             {static_cast<QWidget*>(edtEntryWord), static_cast<QWidget*>(memoContent)}) {
            QPalette palette = field->palette();
            palette.setColor(QPalette::Text, Qt::blue);
            field->setPalette(palette);
        }
    }
    // Ctrl+Enter accepts from any field; Enter alone breaks a line of the content.
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}) {
        auto* accept = new QShortcut(QKeySequence(key), this);
        connect(accept, &QShortcut::activated, this, [this] {
            if (btnOK->isEnabled()) {
                btnOK->click();
            }
        });
    }
    connect(edtEntryWord, &QLineEdit::textChanged, this, &TEditMemoDlg::UpdateOkButton);
    connect(memoContent, &QPlainTextEdit::textChanged, this, &TEditMemoDlg::UpdateOkButton);
}

void TEditMemoDlg::showEvent(QShowEvent* event) {
    // Not when the window system shows it again after it was minimised.
    if (!event->spontaneous()) {
        FormShow();
    }
    QDialog::showEvent(event);
}

void TEditMemoDlg::FormShow() {
    const BroltMemoData& book = document->Data();
    const bool editing = !templateMode && (entryRow < book.Count() || !entryWord.empty());
    // Looked at in the store, copied only when it can be edited: a memo too
    // long to edit may be tens of megabytes.
    std::string_view headword;
    std::string_view stored;
    if (editing && entryRow < book.Count()) {
        headword = book.HeadwordAt(entryRow);
        stored = book.ContentAt(entryRow);
    } else if (editing) {
        headword = entryWord;
        stored = document->Content(entryWord);
    } else {
        // The template; a new memo starts from it too.
        headword = document->TemplateHeadword();
        stored = document->TemplateContent();
    }
    // Without its final line break: a line typed after the last one would
    // otherwise follow an empty line, which the file cannot hold.
    std::string_view lines = stored;
    if (lines.ends_with("\r\n")) {
        lines.remove_suffix(2);
    } else if (lines.ends_with('\n')) {
        lines.remove_suffix(1);
    }
    const TextEncoding encoding = book.Encoding();
    ShownContent shown = ShowContent(lines, encoding, shown_text::kEditBounds);
    viewOnly = false;
    lblTooLong->hide();
    if (headword.size() > shown_text::kHeadwordBytes || shown.cut) {
        if (editing || templateMode) {
            viewOnly = true;
            shown = ShowContent(lines, encoding);
            lblTooLong->setText(templateMode ? "テンプレートは長すぎるため、一部だけを表示して"
                                               "います。ここでは編集できません。テンプレートは"
                                               "元のまま保たれます。"
                                             : "このメモは長すぎるため、一部だけを表示していま"
                                               "す。ここでは編集できません。メモは元のまま保た"
                                               "れます。");
        } else {
            headword = {};
            stored = {};
            shown = {};
            lblTooLong->setText("テンプレートが長すぎるため、空のメモから始めます。");
        }
        lblTooLong->show();
    }
    shownHeadword = BoundedText(headword, encoding, shown_text::kHeadwordBytes);
    if (!viewOnly) {
        if (editing) {
            entryWord = headword;
        }
        loadedHeadword = headword;
        loadedContent = memo_format::ContentWithLf(stored);
    }
    edtEntryWord->setText(shownHeadword);
    edtEntryWord->setReadOnly(viewOnly);
    if (viewOnly) {
        edtEntryWord->setCursorPosition(0);  // its beginning in sight, not the mark
    }
    SetShownContent(memoContent, shown);
    memoContent->setReadOnly(viewOnly);
    // As the field gives it back (a no-break space comes back as a space):
    // a field left alone keeps its bytes.
    shownContent = memoContent->toPlainText();
    setWindowTitle(QString::fromStdString(
        Message(templateMode ? MessageId::EditTemplateCaption : MessageId::EditMemoCaption)));
    UpdateOkButton();
    // Only to read: the keys scroll the content (a line field would select
    // its text and show its end).
    if (viewOnly) {
        memoContent->setFocus();
    } else {
        edtEntryWord->setFocus();
    }
}

void TEditMemoDlg::UpdateOkButton() {
    btnOK->setEnabled(!viewOnly && (templateMode || !edtEntryWord->text().isEmpty() ||
                                    !memoContent->document()->isEmpty()));
}

void TEditMemoDlg::done(int result) {
    if (viewOnly) {
        result = Rejected;  // nothing could change: the memo stays as it is
    }
    if (result == Accepted && !FormCloseQuery()) {
        return;
    }
    // Esc, Cancel or the close button must not throw typed text away
    // unasked; No, the default, goes on editing.
    if (result != Accepted && Edited() &&
        ShowMessageText(this, "入力した内容を破棄して閉じますか？",
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    SaveSize();
    QDialog::done(result);
}

bool TEditMemoDlg::Edited() const {
    return !viewOnly &&
           (edtEntryWord->text() != shownHeadword || memoContent->toPlainText() != shownContent);
}

void TEditMemoDlg::Refuse(const QString& text, QWidget* field) {
    ShowMessageText(this, text, MB_ICONINFORMATION);
    field->setFocus();
}

TEditMemoDlg::Encoded TEditMemoDlg::Encode(const QString& text, std::string& out, QWidget* field) {
    const TextEncoding encoding = document->Data().Encoding();
    cp932::Unencodable bad;
    if (QStringToMemo(text, encoding, out, &bad)) {
        return Encoded::Ok;
    }
    auto showCharacter = [&] {
        field->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(field)) {
            SelectCharacter(line, bad);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
            SelectCharacter(plain, bad);
        }
    };
    if (convertToUtf8 && Utf8WouldHold(encoding, bad.character)) {
        // No keeps the dialog open, the character shown, as a refusal does.
        const QString question =
            CannotHoldText(encoding, bad.character) + "\nブックを UTF-8 に変換しますか？";
        const QString details =
            "UTF-8 のブックはどの文字も保存できます。変換は「元に戻す」で取り消せます。\n"
            "保存すると UTF-8 で書き込まれ、Shift_JIS しか読めないプログラムでは"
            "正しく読めなくなります。";
        if (ShowMessageText(this, question, MB_YESNO | MB_ICONQUESTION, details) == IDYES &&
            convertToUtf8()) {
            BookConverted();
            return Encoded::Converted;
        }
        showCharacter();
        return Encoded::Refused;
    }
    Refuse(CannotHoldText(encoding, bad.character) +
               "\nこの文字を削除するか、別の文字に置き換えてください。",
           field);
    showCharacter();
    return Encoded::Refused;
}

void TEditMemoDlg::BookConverted() {
    // Texts of a Shift-JIS book, which converts whole: each converts too.
    for (std::string* text : {&entryWord, &loadedHeadword, &loadedContent}) {
        std::string converted;
        if (text_encoding::Convert(*text, TextEncoding::Cp932, TextEncoding::Utf8, converted)) {
            text->swap(converted);
        }
    }
}

bool TEditMemoDlg::FormCloseQuery() {
    // Text that the book's encoding cannot hold would be lost on the way to
    // the memo book. A field left as it was shown keeps its bytes exactly: a
    // round trip through Unicode would change a headword written with the
    // other code of a twin character (which then looked taken) or turn
    // undecodable bytes into a refusal.
    std::string headword = loadedHeadword;
    std::string text = loadedContent;
    Encoded encoded = Encoded::Ok;
    if (edtEntryWord->text() != shownHeadword) {
        encoded = Encode(edtEntryWord->text(), headword, edtEntryWord);
    }
    if (const QString shown = memoContent->toPlainText();
        encoded == Encoded::Ok && shown != shownContent) {
        encoded = Encode(shown, text, memoContent);
    }
    switch (encoded) {
        case Encoded::Ok:
            break;
        case Encoded::Refused:
            return false;
        case Encoded::Converted:
            return FormCloseQuery();  // the same texts, in the book's new encoding
    }

    // Empty lines separate memos in the memo file: only the last line may be
    // empty, and a final line break begins no further line.
    if (memo_format::CheckContent(text).flaw == memo_format::Flaw::EmptyLine) {
        ShowMessageId(this, MessageId::EmptyLine, MB_ICONINFORMATION);
        memoContent->setFocus();
        return false;
    }

    // Without a headword the first line of the content is the headword.
    const bool fromContent = memo_format::SplitHeadwordFromContent(headword, text);
    // A headword may begin with the template marker as long as another memo
    // comes first in the file; the template's headword always may.
    if (!templateMode && !memo_format::WritableWith(document->Data(), headword, entryWord)) {
        Refuse(
            QString::fromStdString(
                memo_format::UnwritableReason(headword, document->Data().Encoding())),
            fromContent ? static_cast<QWidget*>(memoContent) : static_cast<QWidget*>(edtEntryWord));
        return false;
    }

    // A taken headword gets a numbered suffix; the memo being edited keeps its own.
    if (headword != entryWord) {
        headword = memo_format::UniqueHeadword(document->Data(), headword);
    }

    // Every line ends with its line break, the last one too, as a memo read
    // from a file does. The lines are joined by CR LF; the last break is a
    // plain LF, which the writer makes the file's one CR LF.
    if (text.ends_with('\n')) {
        text.pop_back();
    }
    entryWord = std::move(headword);
    content = memo_format::ContentWithCrLf(text);
    if (!content.empty()) {
        content += '\n';
    }
    return true;
}

void TEditMemoDlg::LoadSize() {
    QSize size = ReadDialogSize(kSizeSection, QSize(kDesignedWidth, kDesignedHeight));
    // A stored size from another screen must not hide the buttons.
    size = size.expandedTo(minimumSizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        size = size.boundedTo(screen->availableGeometry().size());
    }
    resize(size);
}

void TEditMemoDlg::SaveSize() {
    try {
        WriteDialogSize(kSizeSection, size());
    } catch (const std::exception&) {
        // Only the size is lost; the memo being entered must not be.
    }
}
