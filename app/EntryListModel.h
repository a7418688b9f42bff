#pragma once

// The headword list as a model over the memo store: one row per memo, in
// store order, or only the rows of the search's hits. Nothing is copied per
// row; a row's text is converted only when a view asks for it, so a book of
// a million memos costs nothing here.
//
// Rows of the view and rows of the store differ while only the hits are
// shown: every function here that takes or gives a row speaks of the store's
// rows, except rowCount, index and data, which are the view's.

#include <QAbstractListModel>
#include <QIcon>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class BroltMemoData;
class SearchHits;

class EntryListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit EntryListModel(const BroltMemoData& store, QObject* parent = nullptr);
    // The search whose hits show the hit image (none: no row is a hit); not owned.
    void SetHits(const SearchHits* hits) { searchHits = hits; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Takes the store's rows afresh (a model reset).
    void Reload();
    // Drops one row whose memo the store has just erased.
    void RemoveRow(int row);
    // The row's headword as stored (in the store's encoding).
    std::string_view HeadwordAt(int row) const;
    bool IsHit(int row) const;
    // The rows of the store the model has taken, shown or not.
    int StoreRows() const { return rows; }

    // Only the hits are shown while this is on and a search is in force.
    void SetHitsOnly(bool on);
    bool HitsOnly() const { return hitsOnly; }
    // Takes the hits afresh (a model reset) when they changed since they
    // were last taken and only they are shown; true when it did.
    bool Refilter();

    // A store row's row in the view, or -1 when it is not shown; and back.
    int ViewRow(int row) const;
    int StoreRow(int viewRow) const;

  private:
    bool Filtering() const;
    void TakeHits();

    const BroltMemoData& store;
    const SearchHits* searchHits = nullptr;
    int rows = 0;
    bool hitsOnly = false;
    bool filtered = false;
    std::vector<int> shown;  // the store rows shown while filtered, ascending
    std::uint64_t shownGeneration = 0;
    std::uint64_t shownRevision = 0;
    QIcon entryIcon;
    QIcon hitIcon;
};
