#pragma once

// The view of the headword list: a QListView of rows that are all one line
// high, laid out by arithmetic (row r lies at r times the row height).
//
// QListView itself lays every row out after each change of the rows (a
// reset, a row removed), at some tens of nanoseconds a row: a tenth of a
// second for a million memos, more than a quarter for three, all on the
// window's thread. Here such a change costs nothing whatever the count, and
// painting, hit testing, the keys and the scroll bars work on the rows in
// sight alone. For the user nothing else changes: the same rows, drawn by
// the same delegate and style, the same keys, selection and scrolling item
// by item.
//
// It shows a flat model top to bottom, without wrapping, grid, hidden rows
// or dragging: the list of headwords needs none of them.

#include <QListView>

class HeadwordList : public QListView {
  public:
    explicit HeadwordList(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;
    void reset() override;

  protected:
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    QSize viewportSizeHint() const override;

  private:
    // Takes a change of the rows that waits for the event loop now.
    void Settle() const;
    int Rows() const;
    // The size of every row, as the delegate gives it for the last one (as
    // QListView takes it with uniform item sizes); measured once per change
    // of the rows.
    QSize RowSize() const;
    int RowHeight() const;
    // The row at the viewport's height `y`; may lie outside the rows.
    int RowAtY(int y) const;
    // The rows a page shows whole (at least one).
    int PageRows() const;
    QModelIndex Index(int row) const;

    mutable QSize rowSize;  // invalid: to be measured
    int hoverRow = -1;
};
