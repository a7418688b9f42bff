// The search in force: the marks in the list, stepping from hit to hit,
// clearing; the search field of the tool bar, whose searches run on another
// thread; only the hits in the list; the search text marked in the memo shown.

#include <QAction>
#include <QListView>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "app/AppForm.h"
#include "app/BackgroundSearch.h"
#include "app/ContentHighlight.h"
#include "app/EntryListModel.h"
#include "app/SearchField.h"
#include "app/StatusPanels.h"
#include "ui/MemoText.h"
#include "ui/UiSeam.h"

int TBroltMemoAppForm::RunSearch(bool selectFirst) {
    search.Rerun(memoDoc.Data());
    MarkFoundWords(selectFirst);
    return static_cast<int>(search.Count());
}

void TBroltMemoAppForm::MarkFoundWords(bool selectFirst) {
    // With only the hits shown, new hits are new rows.
    const int kept = SelectedRow();
    if (entryModel->Refilter()) {
        Reselect(kept);
    }
    // The model asks the search whether a row is a hit when the row is
    // drawn, so a repaint marks the list; no row is visited here.
    treeEntryWord->viewport()->update();
    if (selectFirst) {
        const int first = search.RowFrom(memoDoc.Data(), entryModel->StoreRows(), 0, false);
        if (first >= 0) {
            SelectRow(first);
        } else {
            treeEntryWord->selectionModel()->clearSelection();
        }
    }
    edtSearch->SetSearchInForce(search.Text());
    statusPanels->ShowHits(!search.Text().empty(), static_cast<int>(search.Count()));
    HighlightShownMemo();
    UpdateMenuState();
}

void TBroltMemoAppForm::StepToFoundWord(bool backward) {
    const int selected = SelectedRow();
    // Nothing selected: both directions start at the first row, so a
    // backward step looks at that row only.
    const int from = selected >= 0 ? selected + (backward ? -1 : 1) : 0;
    const int found = search.RowFrom(memoDoc.Data(), entryModel->StoreRows(), from, backward);
    if (found < 0) {
        Seam().Beep();  // the selection stays
        return;
    }
    SelectRow(found);
}

void TBroltMemoAppForm::ClearSearch() {
    SearchHits::Found released;
    search.Clear(&released);
    typedSearch->Dispose(std::move(released));
    ShowSearchInField();
    MarkFoundWords(false);
}

void TBroltMemoAppForm::ShowSearchInField() {
    typedSearch->Cancel();
    edtSearch->ShowSearch(MemoToQString(search.Text()), search.Text());
}

void TBroltMemoAppForm::Reselect(int kept) {
    if (kept >= 0 && entryModel->ViewRow(kept) >= 0) {
        SelectRow(kept);
    } else {
        ShowSelectedMemo();  // nothing is selected after a reset
    }
    UpdateStatusCount();
}

void TBroltMemoAppForm::SetHitsOnly(bool on) {
    if (tbtnHitsOnly->isChecked() != on) {
        tbtnHitsOnly->setChecked(on);  // which comes back here
        return;
    }
    const int kept = SelectedRow();
    entryModel->SetHitsOnly(on);
    Reselect(kept);
}

void TBroltMemoAppForm::HighlightShownMemo() {
    HighlightOccurrences(memoContent, shownContent, search.Text(), true);
}

void TBroltMemoAppForm::BuildSearchField() {
    edtSearch = new SearchField(tbBasic);
    edtSearch->setMinimumWidth(80);
    edtSearch->setMaximumWidth(260);
    edtSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tbtnHitsOnly = new QToolButton(tbBasic);
    tbtnHitsOnly->setObjectName("tbtnHitsOnly");
    tbtnHitsOnly->setCheckable(true);
    tbtnHitsOnly->setAutoRaise(true);
    tbtnHitsOnly->setFixedSize(24, 24);
    tbtnHitsOnly->setIconSize(QSize(16, 16));
    tbtnHitsOnly->setIcon(QIcon(":/icons/hits-only.svg"));
    tbtnHitsOnly->setToolTip("検索に該当するメモだけを表示");
    tbtnHitsOnly->setStatusTip("検索に該当するメモだけを一覧に表示する");
    tbtnHitsOnly->setFocusPolicy(Qt::TabFocus);
    tbBasic->addSeparator();
    tbBasic->addWidget(edtSearch)->setObjectName("edtSearch");
    tbBasic->addWidget(tbtnHitsOnly)->setObjectName("tbtnHitsOnly");

    typedSearch = new BackgroundSearch(
        [this](SearchHits::Found&& found) { SearchFieldFound(std::move(found)); }, this);
    connect(edtSearch, &SearchField::Edited, this, [this] { typedSearch->Cancel(); });
    connect(edtSearch, &SearchField::SearchRequested, this,
            [this](const std::string& text) { SearchFieldText(text); });
    connect(edtSearch, &SearchField::StepRequested, this,
            [this](bool backward) { StepToFoundWord(backward); });
    connect(edtSearch, &SearchField::EscapePressed, this, [this] { SearchFieldEscape(); });
    connect(tbtnHitsOnly, &QToolButton::toggled, this, [this](bool on) { SetHitsOnly(on); });

    // Ctrl+K from anywhere in the window ("/" from the list: see eventFilter).
    actFocusSearch = new QAction(this);
    actFocusSearch->setObjectName("actFocusSearch");
    actFocusSearch->setShortcut(QKeySequence("Ctrl+K"));
    addAction(actFocusSearch);
    connect(actFocusSearch, &QAction::triggered, edtSearch, &SearchField::FocusForTyping);
}

void TBroltMemoAppForm::SearchFieldText(const std::string& text) {
    if (typedSearch->Pending() == text || (!typedSearch->Pending() && text == search.Text())) {
        return;  // on its way, or in force already
    }
    if (text.empty()) {
        ClearSearch();
        return;
    }
    typedSearch->Start(memoDoc.Data().Snapshot(), text);
}

void TBroltMemoAppForm::SearchFieldFound(SearchHits::Found&& found) {
    if (found.revision != memoDoc.Data().Revision()) {
        // The book changed meanwhile: the positions are not its own.
        typedSearch->Start(memoDoc.Data().Snapshot(), found.text);
    } else {
        search.Adopt(found);
        MarkFoundWords(true);
    }
    typedSearch->Dispose(std::move(found));
}

void TBroltMemoAppForm::SearchFieldEscape() {
    ClearSearch();
    treeEntryWord->setFocus(Qt::ShortcutFocusReason);
}
