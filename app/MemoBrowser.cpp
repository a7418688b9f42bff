#include "app/MemoBrowser.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

#include "app/BackgroundSearch.h"
#include "app/ContentHighlight.h"
#include "app/EntryListModel.h"
#include "app/HeadwordList.h"
#include "app/HeadwordView.h"
#include "app/MemoCopy.h"
#include "document/BroltMemoDoc.h"
#include "ui/MemoText.h"
#include "ui/ShownText.h"
#include "ui/UiSeam.h"

namespace {

// The designed width of the list and of the whole.
constexpr int kListWidth = 136;
constexpr int kWidth = 472;

// The row of the view that is selected, or -1.
int SelectedViewRow(const QListView* list) {
    const QModelIndexList rows = list->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool Plain(const QKeyEvent* key) {
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

MemoBrowser::MemoBrowser(const BroltMemoDoc& doc, QWidget* parent)
    : QWidget(parent), document(doc) {
    setObjectName("memoBrowser");
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("spltEntry");
    splitter->setHandleWidth(4);
    splitter->setChildrenCollapsible(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(splitter);

    list = new HeadwordList(splitter);
    list->setObjectName("treeEntryWord");
    list->setAccessibleName("見出しの一覧");
    list->setMinimumWidth(16);
    list->setUniformItemSizes(true);
    list->setIconSize(QSize(16, 16));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    model = new EntryListModel(document.Data(), this);
    model->SetHits(&search);
    list->setModel(model);
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        ShowSelectedMemo();
        TellPosition();
    });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        emit ContextMenuRequested(list->viewport()->mapToGlobal(pos));
    });
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);

    auto* pane = new QWidget(splitter);
    pane->setObjectName("pnlContent");
    pane->setMinimumWidth(16);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    headword = new HeadwordView(pane);
    layout->addWidget(headword);
    content = new QPlainTextEdit(pane);
    content->setObjectName("memoContent");
    content->setAccessibleName("メモの内容");
    content->setReadOnly(true);
    content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    content->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette face = content->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Window));
    content->setPalette(face);
    content->setEnabled(false);
    marks = new ContentMarks(content);
    layout->addWidget(content, 1);
    connect(content, &QPlainTextEdit::selectionChanged, this, &MemoBrowser::SelectionChanged);

    // The list keeps its width when the window is resized.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({kListWidth, kWidth - kListWidth - splitter->handleWidth()});
    setFocusProxy(list);

    background = new BackgroundSearch(
        [this](SearchHits::Found&& found) { SearchFound(pending, std::move(found)); }, this);
}

// ---- The book ----

void MemoBrowser::ShowBook(bool newBook) {
    list->setUpdatesEnabled(false);
    refilling = true;
    if (newBook) {
        list->selectionModel()->clearSelection();
        // A search in force is the new book's: its hits, never the old one's.
        Unmark();
    }
    // A model reset drops every row and the selection; the view then asks
    // only for the rows it shows.
    model->Reload();
    const std::string_view wanted = document.HeadwordToSelect();
    int select = -1;
    if (!wanted.empty()) {
        const std::string_view key = document.KeyToSelect();
        const std::size_t at =
            key.empty() ? document.Data().IndexOf(wanted) : document.Data().IndexOfKey(key);
        // The same bytes, not merely a collation-equal headword.
        if (at != BroltMemoData::npos && document.Data().HeadwordAt(at) == wanted) {
            select = static_cast<int>(at);
        }
    }
    refilling = false;
    list->setUpdatesEnabled(true);
    SelectRow(select);
    if (newBook) {
        RemakeHits();
    } else {
        MarkHits(false);
    }
    TellPosition();
}

void MemoBrowser::MemoDeleted(int row) {
    const int viewRow = model->ViewRow(row);
    refilling = true;
    model->RemoveRow(row);
    refilling = false;
    const int count = model->rowCount();
    list->selectionModel()->clearSelection();
    SelectRow(count > 0 && viewRow >= 0 ? model->StoreRow(std::min(viewRow, count - 1)) : -1);
    TellPosition();
}

void MemoBrowser::KeepSelection() {
    const int row = SelectedRow();
    keptHeadword = row >= 0 ? std::string(model->HeadwordAt(row)) : std::string();
}

void MemoBrowser::ShowKeptSelection() {
    // The marks mean what they meant: the search in force, on the new content.
    Unmark();
    int at = -1;
    if (!keptHeadword.empty()) {
        const std::size_t found = document.Data().IndexOf(keptHeadword);
        // The same bytes, not merely a collation-equal headword.
        if (found != BroltMemoData::npos && document.Data().HeadwordAt(found) == keptHeadword) {
            at = static_cast<int>(found);
        }
    }
    list->selectionModel()->clearSelection();
    model->Reload();
    SelectRow(at);
    if (at >= 0 && model->ViewRow(at) < 0) {
        // Only the hits are shown, and they are not known yet: selected
        // again once they are, if it is one.
        hiddenSelection = keptHeadword;
    }
    keptHeadword.clear();
    RemakeHits();
    TellPosition();
}

// ---- The selection ----

int MemoBrowser::SelectedRow() const {
    return model->StoreRow(SelectedViewRow(list));
}

void MemoBrowser::SelectRow(int row) {
    const int viewRow = model->ViewRow(row);
    if (viewRow < 0) {
        // Gone, or not among the rows shown (only the hits): nothing is
        // selected, and the pane must not go on showing a memo.
        list->selectionModel()->clearSelection();
        ShowSelectedMemo();
        TellPosition();
        return;
    }
    const QModelIndex index = model->index(viewRow);
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list->scrollTo(index);
}

QString MemoBrowser::SelectedMemoText() const {
    const int row = SelectedRow();
    if (row < 0) {
        return {};
    }
    // Whole, from the store: the view may show only part of it.
    return MemoClipboardText(model->HeadwordAt(row),
                             document.Data().ContentAt(static_cast<std::size_t>(row)),
                             document.Data().Encoding());
}

QString MemoBrowser::SelectedText() const {
    return WithLf(content->textCursor().selectedText());
}

bool MemoBrowser::HasSelectedText() const {
    return content->isEnabled() && content->textCursor().hasSelection();
}

void MemoBrowser::SelectAllText() {
    content->selectAll();
}

void MemoBrowser::ShowSelectedMemo() {
    if (!refilling) {
        const int row = SelectedRow();
        if (row >= 0) {
            // What a screen can show of it: a memo of a long line would
            // otherwise hold the window while Qt lays the line out.
            const TextEncoding encoding = document.Data().Encoding();
            headword->SetText(
                BoundedText(model->HeadwordAt(row), encoding, shown_text::kHeadwordBytes));
            shownContent =
                ShowContent(document.Data().ContentAt(static_cast<std::size_t>(row)), encoding);
            SetShownContent(content, shownContent);
        } else {
            headword->SetText(QString());
            shownContent = {};
            content->clear();
        }
        Highlight();
    }
    content->setEnabled(SelectedRow() >= 0);
    emit SelectionChanged();
}

void MemoBrowser::Highlight() {
    // A search text the book's encoding could not hold is in no memo of it.
    const TextEncoding encoding = document.Data().Encoding();
    const std::string_view text =
        search.Encoding() == encoding ? std::string_view(search.Text()) : std::string_view();
    marks->Show(shownContent, text, search.Rule(), encoding, true);
}

void MemoBrowser::TellPosition() {
    // Counted over the rows the list shows (only the hits, or all).
    emit PositionChanged(SelectedViewRow(list) + 1, model->rowCount());
}

// ---- The search in force ----

void MemoBrowser::Find(std::string text) {
    StartSearch(Purpose::Dialog, std::move(text), rule);
}

void MemoBrowser::RerunSearch() {
    if (search.Text().empty() || search.Encoding() != document.Data().Encoding()) {
        // Converted: the hits in force mean nothing in the new encoding.
        RemakeHits();
        return;
    }
    // The marks in force stay until the new ones come: one memo changed.
    // A search on its way starts again on the new book when it is through.
    if (!background->Pending()) {
        StartSearch(Purpose::Rerun, search.Text(), search.Rule());
    }
    MarkHits(false);
}

bool MemoBrowser::Searching() const {
    return background->Pending() && pending != Purpose::Typed;
}

void MemoBrowser::StartSearch(Purpose purpose, std::string text, MatchRule searchRule) {
    // A search of this many memos takes a few milliseconds: no cursor
    // flickers, and the hits are there when the command returns.
    constexpr std::size_t kAtOnce = 20000;
    if (purpose != Purpose::Typed && document.Data().Count() <= kAtOnce) {
        background->Cancel();
        SearchHits::Found found;
        SearchHits::Find(document.Data().Snapshot(), std::move(text), std::move(searchRule), {},
                         found);
        SearchFound(purpose, std::move(found));
        return;
    }
    pending = purpose;
    background->Start(document.Data().Snapshot(), std::move(text), std::move(searchRule));
    emit SearchingChanged();
}

bool MemoBrowser::Unmark() {
    SearchHits::Found released;
    const bool searchable = search.Retarget(document.Data(), &released);
    background->Dispose(std::move(released));
    return searchable;
}

void MemoBrowser::RemakeHits() {
    // A search on its way starts again on the new book when it is through.
    if (Unmark() && !background->Pending()) {
        StartSearch(Purpose::Rerun, search.Text(), search.Rule());
    }
    MarkHits(false);
}

void MemoBrowser::MarkHits(bool selectFirst, bool keepWithoutHits) {
    // With only the hits shown, new hits are new rows.
    const int kept = SelectedRow();
    if (model->Refilter()) {
        Reselect(kept);
    }
    // The model asks the search whether a row is a hit when the row is
    // drawn, so a repaint marks the list; no row is visited here.
    list->viewport()->update();
    if (selectFirst) {
        const int first = search.RowFrom(document.Data(), model->StoreRows(), 0, false);
        if (first >= 0) {
            SelectRow(first);
        } else if (!keepWithoutHits) {
            list->selectionModel()->clearSelection();
        }
    }
    Highlight();
    emit HitsChanged(search.Text(), static_cast<int>(search.Count()));
}

void MemoBrowser::StepToHit(bool backward) {
    const int selected = SelectedRow();
    // Nothing selected: both directions start at the first row, so a
    // backward step looks at that row only.
    const int from = selected >= 0 ? selected + (backward ? -1 : 1) : 0;
    const int found = search.RowFrom(document.Data(), model->StoreRows(), from, backward);
    if (found < 0) {
        Seam().Beep();  // the selection stays; silent on many desktops, so also told
        emit HitsEnded(backward);
        return;
    }
    SelectRow(found);
}

void MemoBrowser::ClearSearch() {
    DropSearch();
    emit SearchReplaced({});
}

void MemoBrowser::DropSearch() {
    background->Cancel();
    SearchHits::Found released;
    search.Clear(&released);
    background->Dispose(std::move(released));
    MarkHits(false);
    emit SearchingChanged();
}

void MemoBrowser::Reselect(int kept) {
    // A memo that only-the-hits hid comes back once it is shown again (the
    // search ended, or found it).
    if (kept < 0 && !hiddenSelection.empty()) {
        const std::size_t at = document.Data().IndexOf(hiddenSelection);
        if (at != BroltMemoData::npos && model->ViewRow(static_cast<int>(at)) >= 0) {
            kept = static_cast<int>(at);
        }
    }
    if (kept >= 0 && model->ViewRow(kept) >= 0) {
        hiddenSelection.clear();
        SelectRow(kept);
    } else {
        if (kept >= 0) {
            hiddenSelection = model->HeadwordAt(kept);
        }
        ShowSelectedMemo();  // nothing is selected after a reset
    }
    TellPosition();
}

void MemoBrowser::SetHitsOnly(bool on) {
    const int kept = SelectedRow();
    model->SetHitsOnly(on);
    Reselect(kept);
}

void MemoBrowser::SearchAsTyped(const std::string& text) {
    if (background->Pending() ? *background->Pending() == text && background->PendingRule() == rule
                              : text == search.Text() && rule == search.Rule()) {
        return;  // on its way, or in force already
    }
    if (text.empty()) {
        DropSearch();
        return;
    }
    StartSearch(Purpose::Typed, text, rule);
}

void MemoBrowser::SetMatchRule(const MatchRule& newRule) {
    if (newRule == rule) {
        return;
    }
    rule = newRule;
    // The search in force, again by the new rule, on another thread: a large
    // book takes a while. Its marks stay until then.
    if (background->Pending()) {
        StartSearch(pending, *background->Pending(), rule);
    } else if (!search.Text().empty()) {
        StartSearch(Purpose::Typed, search.Text(), rule);
    }
}

void MemoBrowser::TypingGoesOn() {
    // Only a typed search is stale now: the search in force made again, or
    // one from the dialog, goes on until the typing asks for another.
    if (background->Pending() && pending == Purpose::Typed) {
        background->Cancel();
    }
}

void MemoBrowser::AbandonSearches() {
    background->Abandon();
}

void MemoBrowser::SearchFound(Purpose purpose, SearchHits::Found&& found) {
    if (found.revision != document.Data().Revision()) {
        // The book changed meanwhile: the positions are not its own.
        StartSearch(purpose, found.text, found.rule);
        background->Dispose(std::move(found));
        return;
    }
    search.Adopt(found);
    background->Dispose(std::move(found));
    emit SearchingChanged();
    switch (purpose) {
        case Purpose::Typed:
            // Nothing found: the memo being read stays.
            MarkHits(true, true);
            break;
        case Purpose::Dialog:
            MarkHits(true);
            emit SearchReplaced(search.Text());
            emit FindEnded(static_cast<int>(search.Count()));
            break;
        case Purpose::Rerun:
            MarkHits(false);
            break;
    }
}

// ---- The look ----

void MemoBrowser::ApplyFonts(const QFont& headwordFont, const QFont& contentFont) {
    headword->Label()->setFont(headwordFont);
    content->setFont(contentFont);
}

int MemoBrowser::ListWidth() const {
    return list->width();
}

void MemoBrowser::SetListWidth(int width, int whole) {
    const int widest = std::max(16, whole - 16 - splitter->handleWidth());
    const int shown = std::clamp(width, 16, widest);
    splitter->setSizes({shown, std::max(16, whole - shown - splitter->handleWidth())});
}

bool MemoBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // With nothing selected, the first row is current but not selected:
        // Down would go to the second. As in a tree view, Down, Home and
        // Space select the first memo then.
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Home ||
             key->key() == Qt::Key_Space) &&
            Plain(key) && SelectedRow() < 0 && model->rowCount() > 0) {
            SelectRow(model->StoreRow(0));
            return true;
        }
        // "/" goes to the search field, as in many a list.
        if (key->key() == Qt::Key_Slash && Plain(key)) {
            emit SearchFieldRequested();
            return true;
        }
        // Enter on a row edits it, as a double click does; after the key
        // has been handled, as the dialog is modal.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && Plain(key)) {
            QMetaObject::invokeMethod(this, &MemoBrowser::EditRequested, Qt::QueuedConnection);
            return true;
        }
    }
    if (watched == list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        QMetaObject::invokeMethod(this, &MemoBrowser::EditRequested, Qt::QueuedConnection);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
