// The headword list, the memo view, the status bar's panels and the search's
// marks in the list.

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

int TBroltMemoAppForm::SelectedRow() const {
    const QModelIndexList rows = treeEntryWord->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TBroltMemoAppForm::SelectRow(int row) {
    const QModelIndex index = entryModel->index(row);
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
            memoContent->setPlainText(
                ContentToQString(memoDoc.Data().ContentAt(static_cast<std::size_t>(row))));
        } else {
            headwordView->SetText(QString());
            memoContent->clear();
        }
    }
    UpdateContentState();
}

void TBroltMemoAppForm::UpdateContentState() {
    memoContent->setEnabled(SelectedRow() >= 0);
    UpdateMenuState();
}

void TBroltMemoAppForm::UpdateStatusCount() {
    statusPanels->ShowPosition(SelectedRow() + 1, entryModel->rowCount());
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

int TBroltMemoAppForm::RunSearch(bool selectFirst) {
    search.Rerun(memoDoc.Data());
    MarkFoundWords(selectFirst);
    return static_cast<int>(search.Count());
}

void TBroltMemoAppForm::MarkFoundWords(bool selectFirst) {
    // The model asks the search whether a row is a hit when the row is
    // drawn, so a repaint marks the list; no row is visited here.
    treeEntryWord->viewport()->update();
    if (selectFirst) {
        const int first = search.RowFrom(memoDoc.Data(), entryModel->rowCount(), 0, false);
        if (first >= 0) {
            SelectRow(first);
        } else {
            treeEntryWord->selectionModel()->clearSelection();
        }
    }
    UpdateMenuState();
}

void TBroltMemoAppForm::StepToFoundWord(bool backward) {
    const int selected = SelectedRow();
    // Nothing selected: both directions start at the first row, so a
    // backward step looks at that row only.
    const int from = selected >= 0 ? selected + (backward ? -1 : 1) : 0;
    const int found = search.RowFrom(memoDoc.Data(), entryModel->rowCount(), from, backward);
    if (found < 0) {
        Seam().Beep();  // the selection stays
        return;
    }
    SelectRow(found);
}

void TBroltMemoAppForm::ClearSearch() {
    search.Clear();
    MarkFoundWords(false);
}
