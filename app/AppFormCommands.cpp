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
#include "app/EntryListModel.h"
#include "dialogs/AboutBox.h"
#include "dialogs/BmDEdit.h"
#include "dialogs/BmDFind.h"
#include "dialogs/BmDSttng.h"
#include "support/SelectedString.h"
#include "ui/CenterOverForm.h"
#include "ui/MemoText.h"
#include "ui/MessageBoxes.h"
#include "ui/PathName.h"
#include "ui/Settings.h"

void TBroltMemoAppForm::actNewExecute() {
    if (QuerySaveModified()) {
        NewDocument();
        RefreshEntryList(true);
    }
}

void TBroltMemoAppForm::actOpenExecute() {
    if (!QuerySaveModified()) {
        return;
    }
    const QString chosen = Seam().GetOpenFileName(this, kBookFileFilter);
    if (!chosen.isEmpty()) {
        OpenDocument(ToPath(chosen));
    }
}

void TBroltMemoAppForm::actSaveExecute() {
    SaveDocument(!memoDoc.FileName().empty());
}

void TBroltMemoAppForm::SaveAsItemClick() {
    SaveDocument(false);
}

void TBroltMemoAppForm::ExitItemClick() {
    close();
}

void TBroltMemoAppForm::ExitWithCancelItemClick() {
    // Yes gives the changes up: No is the default, so Enter keeps them.
    if (ReadSaveAlways() || ShowMessageId(MessageId::DiscardAndQuit,
                                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
        memoDoc.SetModified(false);
        close();
    }
}

QString TBroltMemoAppForm::ContentSelection() const {
    return WithCrLf(memoContent->textCursor().selectedText());
}

void TBroltMemoAppForm::actCopyExecute() {
    QString text;
    if (ContentFocused()) {
        if (memoContent->isEnabled() && ContentHasSelection()) {
            text = ContentSelection();
        }
    } else if (ListFocused() && SelectedRow() >= 0) {
        const int row = SelectedRow();
        text = WithCrLf(MemoToQString(entryModel->HeadwordAt(row)) + '\n' +
                        MemoToQString(memoDoc.Data().ContentAt(static_cast<std::size_t>(row))));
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
        ShowException(e);  // the history is as it was
    }
    RefreshEntryList(false);
}

void TBroltMemoAppForm::actRedoExecute() {
    try {
        memoDoc.Redo();
    } catch (const std::exception& e) {
        ShowException(e);
    }
    RefreshEntryList(false);
}

void TBroltMemoAppForm::actAddMemoExecute() {
    EditMemoWithDialog(true);
}

void TBroltMemoAppForm::actEditMemoExecute() {
    EditMemoWithDialog(false);
}

void TBroltMemoAppForm::EditMemoWithDialog(bool addNew) {
    TEditMemoDlg dialog(this, false, &memoDoc);
    std::string oldHeadword;
    if (!addNew) {
        oldHeadword = entryModel->HeadwordAt(SelectedRow());
        dialog.SetEntryWord(oldHeadword);
    }
    center_over_form(this, &dialog);
    if (dialog.exec() != QDialog::Accepted) {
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
        ShowException(e);
    }
    RunSearch(false);
    RefreshEntryList(false);
}

void TBroltMemoAppForm::actDelMemoExecute() {
    const int row = SelectedRow();
    try {
        memoDoc.SubmitDeleteMemo(entryModel->HeadwordAt(row));
    } catch (const std::exception& e) {
        ShowException(e);  // nothing was deleted
        return;
    }
    // The row goes away without a rebuild; the one below it in the list (or
    // above, at the end) takes the selection.
    const int viewRow = entryModel->ViewRow(row);
    refillingList = true;
    entryModel->RemoveRow(row);
    refillingList = false;
    const int count = entryModel->rowCount();
    if (count > 0 && viewRow >= 0) {
        treeEntryWord->selectionModel()->clearSelection();
        SelectRow(entryModel->StoreRow(viewRow < count ? viewRow : count - 1));
    } else {
        ShowSelectedMemo();
    }
    UpdateStatusCount();
}

void TBroltMemoAppForm::EditTemplateItemClick() {
    TEditMemoDlg dialog(this, true, &memoDoc);
    center_over_form(this, &dialog);
    if (dialog.exec() == QDialog::Accepted) {
        try {
            memoDoc.SubmitSetTemplate(dialog.GetEntryWord(), dialog.GetContent());
        } catch (const std::exception& e) {
            ShowException(e);
        }
    }
}

void TBroltMemoAppForm::SelectAllItemClick() {
    memoContent->selectAll();
}

void TBroltMemoAppForm::actFindExecute() {
    TFindDlg dialog(this);
    center_over_form(this, &dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    search.Run(memoDoc.Data(), dialog.GetFindWord());
    ShowSearchInField();
    MarkFoundWords(true);
    if (!search.Empty()) {
        Seam().Beep();
    } else {
        ShowMessageId(MessageId::NotFound, MB_ICONINFORMATION);
    }
}

void TBroltMemoAppForm::actFindNextExecute() {
    StepToFoundWord(false);
}

void TBroltMemoAppForm::actFindPrevExecute() {
    StepToFoundWord(true);
}

void TBroltMemoAppForm::ResetFindItemClick() {
    ClearSearch();
}

void TBroltMemoAppForm::actOpenStrExecute() {
    std::string selection;
    cp932::Unencodable bad;
    if (!QStringToMemo(ContentSelection(), selection, &bad)) {
        // Only bytes of the memo that were not CP932 to begin with.
        ShowMessageText(
            QString("開けない文字が含まれています: %1").arg(DescribeCharacter(bad.character)),
            MB_ICONEXCLAMATION);
        return;
    }
    const QString target = MemoToQString(SelectedStringToOpen(selection));
    QString error;
    if (!Seam().ShellOpen(this, target, &error)) {
        ShowMessageText(error, MB_ICONEXCLAMATION);
    }
}

void TBroltMemoAppForm::menuShowtbBasicClick() {
    // The item's check mark has already flipped: it is the wished state.
    tbBasic->setVisible(menuShowtbBasic->isChecked());
    menuShowtbBasic->setChecked(!tbBasic->isHidden());
}

void TBroltMemoAppForm::menuShowStatusClick() {
    statusBar()->setVisible(menuShowStatus->isChecked());
    menuShowStatus->setChecked(!statusBar()->isHidden());
}

void TBroltMemoAppForm::SettingItemClick() {
    TSettingDlg dialog(this);
    for (int index = 0; index < 2; ++index) {
        dialog.SetFontDescriptor(index, ReadFontSetting(index));
    }
    dialog.chkOpenLastFile->setChecked(ReadOpenLastFile());
    dialog.chkSaveAlways->setChecked(ReadSaveAlways());
    center_over_form(this, &dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    try {
        for (int index = 0; index < 2; ++index) {
            WriteFontDescriptor(index, dialog.GetFontDescriptor(index));
        }
        WriteOperationOptions(dialog.chkOpenLastFile->isChecked(),
                              dialog.chkSaveAlways->isChecked());
        ApplyFonts();
    } catch (const IniFile::Error& e) {
        ShowException(e);
    }
}

void TBroltMemoAppForm::AboutItemClick() {
    TAboutBox box(this);
    center_over_form(this, &box);
    box.exec();
}

void TBroltMemoAppForm::treeEntryWordDblClick() {
    // As its rule allows, asked right now: a disabled action does not run.
    UpdateActions();
    actEditMemo->trigger();
}

void TBroltMemoAppForm::ShowEntryPopup(const QPoint& pos) {
    MenuClick();
    puMainMenu->popup(treeEntryWord->viewport()->mapToGlobal(pos));
}
