/*
 * Serves the headword list straight from the memo store, with no per-row copy. While unfiltered,
 * the view's rows are the store's first `rows` rows. While filtered, `shown` holds the ascending
 * store rows of the search's hits. TakeHits records the store count and the hits below it, along
 * with the search generation and store revision they came from. Refilter compares those stamps to
 * decide whether a reset is due. RemoveRow keeps `shown` and `rows` in step with one erase,
 * without a reset.
 */
#include "app/EntryListModel.h"

#include <algorithm>

#include "app/SearchHits.h"
#include "memo/BroltMemoData.h"
#include "ui/ShownText.h"

EntryListModel::EntryListModel(const BroltMemoData& memoStore, QObject* parent)
    : QAbstractListModel(parent),
      store(memoStore),
      entryIcon(":/icons/entry.svg"),
      hitIcon(":/icons/entry-hit.svg") {}

int EntryListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // `rows` is the store count as last taken, so after an erase in the store it lags until
    // RemoveRow or Reload follows.
    return filtered ? static_cast<int>(shown.size()) : rows;
}

std::string_view EntryListModel::HeadwordAt(int row) const {
    // The store may run ahead of the rows for a moment (a change before the
    // reset that follows it): never index past it.
    if (row < 0 || static_cast<std::size_t>(row) >= store.Count()) {
        return {};
    }
    return store.HeadwordAt(static_cast<std::size_t>(row));
}

bool EntryListModel::IsHit(int row) const {
    return searchHits && searchHits->Contains(HeadwordAt(row));
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
    // The index is the view's row; StoreRow turns it into the store's before the store is read.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const int row = StoreRow(index.row());
    switch (role) {
        case Qt::DisplayRole:
            // A row shows a few hundred characters at most: every paint lays
            // the text out whole before eliding it.
            return BoundedText(HeadwordAt(row), store.Encoding(), shown_text::kListHeadwordBytes);
        case Qt::DecorationRole:
            return IsHit(row) ? hitIcon : entryIcon;
        case Qt::AccessibleDescriptionRole:
            // The hit image is all a sighted user gets; a screen reader reads this.
            return IsHit(row) ? QStringLiteral("ヒット") : QString();
        default:
            return {};
    }
}

bool EntryListModel::Filtering() const {
    return hitsOnly && searchHits && !searchHits->Text().empty();
}

void EntryListModel::TakeHits() {
    rows = static_cast<int>(store.Count());
    filtered = Filtering();
    shown.clear();
    if (filtered) {
        const std::vector<int>& hits = searchHits->Rows(store);
        // The hits must be ascending. Those at or past the count just taken are cut off: with rows
        // 10 and hits {2, 5, 12}, shown becomes {2, 5}.
        shown.assign(hits.begin(), std::lower_bound(hits.begin(), hits.end(), rows));
        shownGeneration = searchHits->Generation();
        shownRevision = store.Revision();
    }
}

void EntryListModel::Reload() {
    beginResetModel();
    TakeHits();
    endResetModel();
}

void EntryListModel::SetHitsOnly(bool on) {
    if (on != hitsOnly) {
        hitsOnly = on;
        Reload();
    }
}

bool EntryListModel::Refilter() {
    const bool want = Filtering();
    // Nothing is reset when neither takes only the hits, or when the hits taken still carry the
    // search's generation and the store's revision.
    if (want == filtered && (!want || (shownGeneration == searchHits->Generation() &&
                                       shownRevision == store.Revision()))) {
        return false;
    }
    Reload();
    return true;
}

void EntryListModel::RemoveRow(int row) {
    if (!filtered) {
        beginRemoveRows(QModelIndex(), row, row);
        --rows;
        endRemoveRows();
        return;
    }
    // The rows below the erased one move up by one in the store.
    auto at = std::lower_bound(shown.begin(), shown.end(), row);
    const bool wasShown = at != shown.end() && *at == row;
    const int viewRow = static_cast<int>(at - shown.begin());
    if (wasShown) {
        beginRemoveRows(QModelIndex(), viewRow, viewRow);
        at = shown.erase(at);
    }
    std::for_each(at, shown.end(), [](int& r) { --r; });
    --rows;
    shownRevision = store.Revision();
    if (wasShown) {
        endRemoveRows();
    }
}

int EntryListModel::ViewRow(int row) const {
    if (row < 0 || row >= rows) {
        return -1;
    }
    if (!filtered) {
        return row;
    }
    const auto at = std::lower_bound(shown.begin(), shown.end(), row);
    return at != shown.end() && *at == row ? static_cast<int>(at - shown.begin()) : -1;
}

int EntryListModel::StoreRow(int viewRow) const {
    if (viewRow < 0 || viewRow >= rowCount()) {
        return -1;
    }
    return filtered ? shown[static_cast<std::size_t>(viewRow)] : viewRow;
}
