// The headword list, the memo view and the status bar's panels.

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QStatusBar>

#include "app/AppForm.h"
#include "app/EntryListModel.h"
#include "app/HeadwordView.h"
#include "app/StatusPanels.h"
#include "support/Message.h"
#include "ui/MemoText.h"
#include "ui/UiSeam.h"

void TBroltMemoAppForm::BeginListRefill() {
    treeEntryWord->setUpdatesEnabled(false);
    refillingList = true;
}

void TBroltMemoAppForm::EndListRefill() {
    refillingList = false;
    treeEntryWord->setUpdatesEnabled(true);
}

void TBroltMemoAppForm::RefreshEntryList(bool updateTitle) {
    BeginListRefill();
    if (updateTitle) {
        UpdateTitle();
        treeEntryWord->selectionModel()->clearSelection();
    }
    // A model reset drops every row and the selection; the view then asks
    // only for the rows it shows.
    entryModel->Reload();
    const std::string& wanted = memoDoc.HeadwordToSelect();
    int select = -1;
    if (!wanted.empty()) {
        const std::size_t at = memoDoc.Data().IndexOf(wanted);
        // The same bytes, not merely a collation-equal headword.
        if (at != BroltMemoData::npos && memoDoc.Data().HeadwordAt(at) == wanted) {
            select = static_cast<int>(at);
        }
    }
    EndListRefill();
    if (select >= 0) {
        SelectRow(select);  // the change handler shows it
    } else {
        ShowSelectedMemo();
    }
    MarkFoundWords(false);
    UpdateStatusCount();
}

namespace {

// The row of the view that is selected, or -1.
int SelectedViewRow(const QListView* list) {
    const QModelIndexList rows = list->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

}  // namespace

int TBroltMemoAppForm::SelectedRow() const {
    return entryModel->StoreRow(SelectedViewRow(treeEntryWord));
}

void TBroltMemoAppForm::SelectRow(int row) {
    const int viewRow = entryModel->ViewRow(row);
    if (viewRow < 0) {
        // Gone, or not among the rows shown (only the hits): nothing is
        // selected, and the pane must not go on showing a memo.
        treeEntryWord->selectionModel()->clearSelection();
        ShowSelectedMemo();
        UpdateStatusCount();
        return;
    }
    const QModelIndex index = entryModel->index(viewRow);
    treeEntryWord->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    treeEntryWord->scrollTo(index);
}

void TBroltMemoAppForm::treeEntryWordChange() {
    ShowSelectedMemo();
    UpdateStatusCount();
}

void TBroltMemoAppForm::ShowSelectedMemo() {
    if (!refillingList) {
        const int row = SelectedRow();
        if (row >= 0) {
            headwordView->SetText(MemoToQString(entryModel->HeadwordAt(row)));
            shownContent = memoDoc.Data().ContentAt(static_cast<std::size_t>(row));
            memoContent->setPlainText(ContentToQString(shownContent));
        } else {
            headwordView->SetText(QString());
            shownContent.clear();
            memoContent->clear();
        }
        HighlightShownMemo();
    }
    UpdateContentState();
}

void TBroltMemoAppForm::UpdateContentState() {
    memoContent->setEnabled(SelectedRow() >= 0);
    UpdateMenuState();
}

void TBroltMemoAppForm::UpdateStatusCount() {
    // Counted over the rows the list shows (only the hits, or all).
    statusPanels->ShowPosition(SelectedViewRow(treeEntryWord) + 1, entryModel->rowCount());
}

void TBroltMemoAppForm::UpdateFileState() {
    statusPanels->ShowFileState(
        {memoDoc.ReadOnly(), memoDoc.GetModified(), flow->Notice(), flow->NoticeReason()});
}

void TBroltMemoAppForm::KeepSelectedHeadword() {
    const int row = SelectedRow();
    keptHeadword = row >= 0 ? std::string(entryModel->HeadwordAt(row)) : std::string();
}

void TBroltMemoAppForm::ShowReplacedBook() {
    // The marks mean what they meant: the search in force, on the new content.
    search.Rerun(memoDoc.Data());
    memoDoc.SetHeadwordToSelect(std::move(keptHeadword));
    RefreshEntryList(true);
    memoDoc.SetHeadwordToSelect({});  // as after an open or a save
    keptHeadword.clear();
}

void TBroltMemoAppForm::AdjustStatusPanels() {
    statusPanels->Adjust();
}
