// What each command of the main window does. The enabling rules are in the
// action table (AppFormActions.cpp); the work is the document's, the
// search's and the dialogs'.

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>

#include <exception>

#include "app/AppForm.h"
#include "app/DocumentFlow.h"
#include "app/MemoBrowser.h"
#include "app/MemoCopy.h"
#include "dialogs/AboutBox.h"
#include "dialogs/BmDEdit.h"
#include "dialogs/BmDFind.h"
#include "dialogs/BmDSttng.h"
#include "document/BmCmdConvert.h"
#include "support/Collation.h"
#include "support/SelectedString.h"
#include "ui/CenterOverForm.h"
#include "ui/MemoText.h"
#include "ui/MessageBoxes.h"
#include "ui/PathName.h"
#include "ui/Settings.h"
#include "ui/ShellOpen.h"

void TBroltMemoAppForm::actNewExecute() {
    if (flow->MayDiscard(DiscardFor::Replace)) {
        flow->New();
        browser->ClearSearch();
        browser->ShowBook(true);
    }
}

void TBroltMemoAppForm::actOpenExecute() {
    if (!flow->MayDiscard(DiscardFor::Replace)) {
        return;
    }
    const QString chosen = Seam().GetOpenFileName(this, kBookFileFilter);
    if (!chosen.isEmpty()) {
        flow->Open(ToPath(chosen));
    }
}

void TBroltMemoAppForm::actSaveExecute() {
    flow->Save(!memoDoc.FileName().empty());
}

void TBroltMemoAppForm::SaveAsItemClick() {
    flow->Save(false);
}

void TBroltMemoAppForm::ExitWithCancelItemClick() {
    // Yes gives the changes up: No is the default, so Enter keeps them.
    if (ReadSaveAlways() || ShowMessageId(this, MessageId::DiscardAndQuit,
                                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
        memoDoc.SetModified(false);
        flow->GiveUp();  // also a book whose file is gone
        close();
    }
}

void TBroltMemoAppForm::actCopyExecute() {
    QString text;
    if (ActiveControl() == browser->ContentView()) {
        memoCopy->Cancel();  // the memo on its way is not wanted any more
        if (browser->HasSelectedText()) {
            text = browser->SelectedText();
        }
    } else if (ActiveControl() == browser->List() && browser->SelectedRow() >= 0) {
        // Whole, from the store; a long one reaches the clipboard a moment later.
        if (!memoCopy->Start(memoDoc.Data(), static_cast<std::size_t>(browser->SelectedRow()))) {
            statusBar()->showMessage(kCopyingMemo);
        }
        return;
    }
    if (text.isEmpty()) {
        Seam().Beep();  // nothing to copy
        return;
    }
    QGuiApplication::clipboard()->setText(text);
}

void TBroltMemoAppForm::actUndoExecute() {
    try {
        memoDoc.Undo();
    } catch (const std::exception& e) {
        ShowException(this, e);  // the history is as it was
    }
    browser->ShowBook(false);
}

void TBroltMemoAppForm::actRedoExecute() {
    try {
        memoDoc.Redo();
    } catch (const std::exception& e) {
        ShowException(this, e);
    }
    browser->ShowBook(false);
}

bool TBroltMemoAppForm::ConvertToUtf8(QWidget* asking) {
    try {
        memoDoc.SubmitConvert(TextEncoding::Utf8);
    } catch (const book_unconvertible& e) {
        ShowMessageText(asking, UnconvertibleText(e), MB_ICONEXCLAMATION);
        return false;
    } catch (const std::exception& e) {
        ShowException(asking, e);
        return false;
    }
    // The search in force, in the book's new encoding.
    browser->RerunSearch();
    return true;
}

void TBroltMemoAppForm::EditMemoWithDialog(bool addNew) {
    TEditMemoDlg dialog(this, false, &memoDoc);
    dialog.SetConvertToUtf8([this, &dialog] { return ConvertToUtf8(&dialog); });
    const TextEncoding encoding = memoDoc.Data().Encoding();
    std::string oldHeadword;
    if (!addNew) {
        const auto row = static_cast<std::size_t>(browser->SelectedRow());
        oldHeadword = memoDoc.Data().HeadwordAt(row);
        dialog.SetEntryRow(row);
    }
    center_over_form(this, &dialog);
    const int result = dialog.exec();
    if (memoDoc.Data().Encoding() != encoding) {
        // Converted in the dialog: the memo edited has its headword in the new encoding.
        std::string converted;
        text_encoding::Convert(oldHeadword, encoding, memoDoc.Data().Encoding(), converted);
        oldHeadword.swap(converted);
        browser->ShowBook(false);
    }
    if (result != QDialog::Accepted) {
        return;
    }
    try {
        // A new headword is a rename: two commands, undone in two steps.
        if (!addNew && dialog.GetEntryWord() != oldHeadword) {
            memoDoc.SubmitDeleteMemo(oldHeadword);
        }
        memoDoc.SubmitSetMemo(dialog.GetEntryWord(), dialog.GetContent());
    } catch (const std::exception& e) {
        // The failed command left nothing behind, but a rename's deletion
        // may have gone through: the list must show the book as it is.
        ShowException(this, e);
    }
    browser->RerunSearch();
    browser->ShowBook(false);
}

void TBroltMemoAppForm::actDelMemoExecute() {
    const int row = browser->SelectedRow();
    try {
        memoDoc.SubmitDeleteMemoAt(static_cast<std::size_t>(row));
    } catch (const std::exception& e) {
        ShowException(this, e);  // nothing was deleted
        return;
    }
    // The row goes away without a rebuild.
    browser->MemoDeleted(row);
}

void TBroltMemoAppForm::EditTemplateItemClick() {
    TEditMemoDlg dialog(this, true, &memoDoc);
    dialog.SetConvertToUtf8([this, &dialog] { return ConvertToUtf8(&dialog); });
    center_over_form(this, &dialog);
    if (dialog.exec() == QDialog::Accepted) {
        try {
            memoDoc.SubmitSetTemplate(dialog.GetEntryWord(), dialog.GetContent());
        } catch (const std::exception& e) {
            ShowException(this, e);
        }
    }
}

void TBroltMemoAppForm::actFindExecute() {
    TFindDlg dialog(this, memoDoc.Data().Encoding());
    dialog.SetSwitches(searchSwitches, Act(Command::RomajiMatch)->isEnabled(),
                       Act(Command::RomajiMatch)->toolTip());
    center_over_form(this, &dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    SetSearchSwitches(dialog.Switches());
    // The browser tells the count when the search is through (FindEnded).
    browser->Find(dialog.GetFindWord());
}

void TBroltMemoAppForm::actOpenStrExecute() {
    const TextEncoding encoding = memoDoc.Data().Encoding();
    std::string selection;
    cp932::Unencodable bad;
    if (!QStringToMemo(browser->SelectedText(), encoding, selection, &bad)) {
        // Only bytes of the memo that were not valid in its encoding to begin with.
        ShowMessageText(
            this, QString("開けない文字が含まれています: %1").arg(DescribeCharacter(bad.character)),
            MB_ICONEXCLAMATION);
        return;
    }
    const QString target =
        DesktopTarget(MemoToQString(SelectedStringToOpen(selection, encoding), encoding));
    QString error;
    if (!Seam().ShellOpen(this, target, &error)) {
        // The opener's own words go beneath, as the system's reason.
        const QString shown = target.size() > 200 ? target.left(200) + "…" : target;
        ShowMessageText(this, QString("「%1」を開けませんでした。").arg(shown), MB_ICONEXCLAMATION,
                        error);
    }
}

void TBroltMemoAppForm::SettingItemClick() {
    TSettingDlg dialog(this);
    for (int index = 0; index < 2; ++index) {
        dialog.SetFontDescriptor(index, ReadFontDescriptor(index, FontToString(font())));
    }
    dialog.chkOpenLastFile->setChecked(ReadOpenLastFile());
    dialog.chkSaveAlways->setChecked(ReadSaveAlways());
    dialog.chkNumericOrder->setChecked(NumericOrdering());
    dialog.SetNewBookEncoding(ReadNewBookEncoding());
    center_over_form(this, &dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const bool byValue = dialog.chkNumericOrder->isChecked();
    try {
        for (int index = 0; index < 2; ++index) {
            WriteFontDescriptor(index, dialog.GetFontDescriptor(index));
        }
        WriteOperationOptions(dialog.chkOpenLastFile->isChecked(),
                              dialog.chkSaveAlways->isChecked());
        WriteNumericOrder(byValue);
        WriteNewBookEncoding(dialog.NewBookEncoding());
        ApplyFonts();
    } catch (const IniFile::Error& e) {
        ShowException(this, e);  // the settings hold for this run all the same
    }
    if (byValue != NumericOrdering()) {
        SetNumericOrdering(byValue);
        // The open book in the new order, the memo being read kept; a book
        // being read is read again, its keys made in the new order.
        browser->KeepSelection();
        try {
            memoDoc.Data().Rekey();
        } catch (const std::exception& e) {
            ShowException(this, e);
        }
        browser->ShowKeptSelection();
        flow->RestartLoad();
    }
}

void TBroltMemoAppForm::AboutItemClick() {
    TAboutBox box(this);
    center_over_form(this, &box);
    box.exec();
}
