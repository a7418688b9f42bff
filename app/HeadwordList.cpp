/*
 * A list view whose rows all share one size, worked out from the delegate's size hint for the last
 * row and kept in rowSize. Row positions, hit tests, scrolling, painting, key moves and scroll bar
 * ranges then come from arithmetic on row numbers, with no per-row layout. rowSize is cleared
 * whenever rows, data, font or style change, and it is measured again at its next use. The
 * overrides that read offsets call Settle first, so scroll bars waiting on a delayed layout are
 * current. Products of row counts are carried in qint64 and clamped into int.
 */
#include "app/HeadwordList.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

HeadwordList::HeadwordList(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true);
}

int HeadwordList::Rows() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

QModelIndex HeadwordList::Index(int row) const {
    return model() ? model()->index(row, modelColumn(), rootIndex()) : QModelIndex();
}

// An empty model gives 0×0 without caching it, so the first row added is measured afresh.
QSize HeadwordList::RowSize() const {
    if (!rowSize.isValid()) {
        const int rows = Rows();
        if (rows == 0) {
            return {0, 0};
        }
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex sample = Index(rows - 1);
        const QAbstractItemDelegate* delegate = itemDelegateForIndex(sample);
        rowSize = delegate ? delegate->sizeHint(option, sample) : QSize(0, 0);
    }
    return rowSize;
}

// At least 1, so every division by the row height here is safe from zero.
int HeadwordList::RowHeight() const {
    return std::max(1, RowSize().height());
}

// Takes a viewport y to a row, or -1 above the first. Example: height 20, offset 100, y 35 gives
// row 6. No upper bound is checked, so callers clamp against Rows().
int HeadwordList::RowAtY(int y) const {
    const qint64 at = static_cast<qint64>(y) + verticalOffset();
    return at < 0 ? -1 : static_cast<int>(std::min<qint64>(at / RowHeight(), INT_MAX));
}

int HeadwordList::PageRows() const {
    return std::max(1, viewport()->height() / RowHeight());
}

// In per-item mode the bar's value counts rows, so it is turned into pixels: value 3 at height 20
// is 60.
int HeadwordList::verticalOffset() const {
    const int value = verticalScrollBar()->value();
    if (verticalScrollMode() == ScrollPerItem) {
        return static_cast<int>(
            std::min<qint64>(static_cast<qint64>(value) * RowHeight(), INT_MAX));
    }
    return value;
}

int HeadwordList::horizontalOffset() const {
    const QScrollBar* bar = horizontalScrollBar();
    // Right to left, the bar runs the other way, so the offset is measured from its maximum.
    return isRightToLeft() ? bar->maximum() - bar->value() : bar->value();
}

void HeadwordList::Settle() const {
    // As QListView does before it answers: a change of the rows waiting to
    // be taken (its scroll bars) is taken first.
    const_cast<HeadwordList*>(this)->executeDelayedItemsLayout();
}

QRect HeadwordList::visualRect(const QModelIndex& index) const {
    Settle();
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != modelColumn() ||
        index.row() >= Rows()) {
        return {};
    }
    // A row is as wide as the widest of the view and its text, as QListView
    // makes them in a list that does not wrap.
    const int h = RowHeight();
    // The top is clamped to half of int's range so that rows far off screen still make a QRect
    // without overflow; QStyle::visualRect then mirrors it for right to left.
    const qint64 top = static_cast<qint64>(index.row()) * h - verticalOffset();
    const QRect rect(-horizontalOffset(),
                     static_cast<int>(std::clamp<qint64>(top, -INT_MAX / 2, INT_MAX / 2)),
                     std::max(RowSize().width(), viewport()->width()), h);
    return QStyle::visualRect(layoutDirection(), viewport()->rect(), rect);
}

QModelIndex HeadwordList::indexAt(const QPoint& point) const {
    Settle();
    const int row = RowAtY(point.y());
    if (row < 0 || row >= Rows()) {
        return {};
    }
    const QModelIndex index = Index(row);
    // A point past the end of a row that is scrolled sideways lies outside its rect and gives no
    // index.
    return visualRect(index).contains(point) ? index : QModelIndex();
}

void HeadwordList::scrollTo(const QModelIndex& index, ScrollHint hint) {
    Settle();
    const QRect rect = visualRect(index);
    if (!rect.isValid()) {
        return;
    }
    // A row already whole in sight is only repainted.
    if (hint == EnsureVisible && viewport()->rect().contains(rect)) {
        viewport()->update(rect);
        return;
    }
    const int row = index.row();
    const int h = RowHeight();
    QScrollBar* bar = verticalScrollBar();
    // A row above the viewport (or taller than it) goes to the top, and one below goes to the
    // bottom. A row in sight vertically but not whole sideways keeps EnsureVisible, and the bar
    // does not move.
    if (hint == EnsureVisible) {
        if (rect.top() < 0) {
            hint = PositionAtTop;
        } else if (rect.bottom() > viewport()->rect().bottom()) {
            hint = PositionAtBottom;
        }
    }
    if (verticalScrollMode() == ScrollPerItem) {
        // The value is the top row; a page holds the rows shown whole.
        const int page = PageRows();
        // Values outside the bar's range, such as row - page + 1 for an early row, are clamped by
        // the bar itself.
        switch (hint) {
            case PositionAtTop:
                bar->setValue(row);
                break;
            case PositionAtBottom:
                bar->setValue(row - page + 1);
                break;
            // Example: page 10, row 20 gives value 15; row 3 gives 3 - min(10, 4) / 2 = 1.
            case PositionAtCenter:
                // Of the rows above it, no more than there are.
                bar->setValue(row - std::min(page, row + 1) / 2);
                break;
            case EnsureVisible:
                break;
        }
    } else {
        // Per pixel, the row's top is its number times the height; the hints place that top, its
        // bottom or its middle against the viewport.
        const qint64 y = static_cast<qint64>(row) * h;
        const int height = viewport()->height();
        switch (hint) {
            case PositionAtTop:
                bar->setValue(static_cast<int>(y));
                break;
            case PositionAtBottom:
                bar->setValue(static_cast<int>(y + h - height));
                break;
            case PositionAtCenter:
                bar->setValue(static_cast<int>(y + h / 2 - height / 2));
                break;
            case EnsureVisible:
                break;
        }
    }
}

void HeadwordList::doItemsLayout() {
    // Nothing to lay out: only the scroll bars follow the rows.
    rowSize = QSize();
    // This skips QListView's own layout and calls QAbstractItemView's directly, so no row is laid
    // out one by one. Clearing rowSize makes the next use measure again.
    QAbstractItemView::doItemsLayout();
}

void HeadwordList::reset() {
    rowSize = QSize();
    // Row numbers are meaningless after a reset, so the hovered row is dropped.
    hoverRow = -1;
    QListView::reset();
}

// visualRect and paint read the offsets from the bars, so repainting the whole viewport shows the
// rows at their new place without moving any pixels.
void HeadwordList::scrollContentsBy(int dx, int dy) {
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    // A page of rows repaints faster than it is worth moving pixels.
    viewport()->update();
}

void HeadwordList::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles) {
    rowSize = QSize();
    QListView::dataChanged(topLeft, bottomRight, roles);
}

void HeadwordList::rowsInserted(const QModelIndex& parent, int start, int end) {
    rowSize = QSize();
    QListView::rowsInserted(parent, start, end);
}

void HeadwordList::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    rowSize = QSize();
    // Rows below the removed ones change numbers, so the hovered row is dropped rather than
    // shifted.
    hoverRow = -1;
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

// This calls QAbstractItemView's handler and skips QListView's, so rows are not laid out again;
// updateGeometries still sets the bars.
void HeadwordList::resizeEvent(QResizeEvent* event) {
    // QListView would lay every row out again a moment later.
    QAbstractItemView::resizeEvent(event);
}

void HeadwordList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        rowSize = QSize();
    }
    QListView::changeEvent(event);
}

bool HeadwordList::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            // Recorded for paint, which marks this row alone as under the mouse.
            hoverRow = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()).row();
            break;
        case QEvent::HoverLeave:
        case QEvent::Leave:
            hoverRow = -1;
            break;
        default:
            break;
    }
    return QListView::viewportEvent(event);
}

void HeadwordList::paintEvent(QPaintEvent* event) {
    // As QListView paints a list, for the rows in the area alone.
    Settle();
    const int rows = Rows();
    if (rows == 0) {
        return;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    // Only the rows that meet the damaged area are painted, clamped to the rows there are.
    const int first = std::max(0, RowAtY(event->rect().top()));
    const int last = std::min(rows - 1, RowAtY(event->rect().bottom()));
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const QItemSelectionModel* selections = selectionModel();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = Index(row);
        option.rect = visualRect(index);
        option.state = state;
        if (selections && selections->isSelected(index)) {
            option.state |= QStyle::State_Selected;
        }
        if (enabled) {
            QPalette::ColorGroup group = QPalette::Normal;
            if (!(model()->flags(index) & Qt::ItemIsEnabled)) {
                option.state &= ~QStyle::State_Enabled;
                group = QPalette::Disabled;
            }
            option.palette.setCurrentColorGroup(group);
        }
        if (focus && current == index) {
            option.state |= QStyle::State_HasFocus;
            if (this->state() == EditingState) {
                option.state |= QStyle::State_Editing;
            }
        }
        option.state.setFlag(QStyle::State_MouseOver, row == hoverRow);
        // Odd rows get the alternate background when alternating colors are on.
        option.features.setFlag(QStyleOptionViewItem::Alternate,
                                alternatingRowColors() && (row & 1) != 0);
        // The row's background; the rest is the delegate's.
        const QStyle::State withSelection = option.state;
        // The row panel is drawn as if the row were not selected; the selected state is restored
        // for the delegate, which draws the highlight.
        option.state &= ~QStyle::State_Selected;
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
        option.state = withSelection;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

QModelIndex HeadwordList::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    // The rows QListView's own search over the laid-out rows finds, worked
    // out from the row height.
    Settle();
    const int rows = Rows();
    if (rows == 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    // With no current row, any move lands on the first row.
    if (!current.isValid()) {
        return Index(0);
    }
    const int row = current.row();
    const qint64 h = RowHeight();
    const qint64 height = viewport()->height();
    switch (action) {
        case MoveUp:
        case MovePrevious:
            return row > 0 ? Index(row - 1) : current;
        case MoveDown:
        case MoveNext:
            return row + 1 < rows ? Index(row + 1) : current;
        // Example: height 20, viewport 100, row 10 (ending at y 219): limit 119 gives row min(119
        // / 20 + 1, 10) = 6, which starts at 120. A row at least as tall as the viewport moves one
        // row.
        case MovePageUp: {
            if (h >= height) {
                return row > 0 ? Index(row - 1) : current;
            }
            // The first row that starts less than a page above this one's end.
            const qint64 limit = row * h + h - 1 - height;
            return Index(static_cast<int>(limit < 0 ? 0 : std::min<qint64>(limit / h + 1, row)));
        }
        // Example: height 20, viewport 100, row 10 gives row 10 + 80 / 20 = 14, capped at the last
        // row.
        case MovePageDown: {
            if (h >= height) {
                return row + 1 < rows ? Index(row + 1) : current;
            }
            // The last row that ends less than a page below this one's top.
            return Index(static_cast<int>(std::min<qint64>(row + (height - h) / h, rows - 1)));
        }
        case MoveHome:
            return Index(0);
        case MoveEnd:
            return Index(rows - 1);
        case MoveLeft:
        case MoveRight:
            break;
    }
    return current;
}

void HeadwordList::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!selectionModel()) {
        return;
    }
    Settle();
    QItemSelection selection;
    const int rows = Rows();
    // A 1×1 rect is a click, and a disabled row there selects nothing. A larger rect selects the
    // band of rows its top and bottom touch, disabled rows included.
    if (rect.width() == 1 && rect.height() == 1) {
        // A click: the row under it.
        const QModelIndex at = indexAt(rect.topLeft());
        if (at.isValid() && (model()->flags(at) & Qt::ItemIsEnabled)) {
            selection.select(at, at);
        }
    } else if (rows > 0) {
        const int first = std::max(0, RowAtY(rect.top()));
        const int last = std::min(rows - 1, RowAtY(rect.bottom()));
        if (first <= last) {
            selection.select(Index(first), Index(last));
        }
    }
    selectionModel()->select(selection, command);
}

QRegion HeadwordList::visualRegionForSelection(const QItemSelection& selection) const {
    // Only the rows in sight can need a repaint.
    Settle();
    const int rows = Rows();
    // With no rows, last is -1 and every range is skipped.
    const int first = std::max(0, RowAtY(0));
    const int last = std::min(rows - 1, RowAtY(viewport()->height()));
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        // Ranges under another parent, or not covering the shown column, have nothing in this
        // view.
        if (range.parent() != rootIndex() || range.left() > modelColumn() ||
            range.right() < modelColumn()) {
            continue;
        }
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        if (top <= bottom) {
            region += visualRect(Index(top)).united(visualRect(Index(bottom)));
        }
    }
    return region;
}

void HeadwordList::updateGeometries() {
    const int rows = Rows();
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    if (rows == 0) {
        vertical->setRange(0, 0);
        horizontal->setRange(0, 0);
    } else {
        const QSize size = RowSize();
        const int h = RowHeight();
        const int height = viewport()->height();
        const qint64 contents = static_cast<qint64>(rows) * h;
        if (verticalScrollMode() == ScrollPerItem) {
            // As QListView: a step is a row, a page the rows shown whole.
            const bool fits = contents <= height;
            // When all rows fit, the page is more than the rows and the range is 0. Example: 50
            // rows of height 20 in a 210-pixel viewport give a page of 10 and a range of 0 to 40.
            const int page = fits ? rows + 1 : height / h;
            vertical->setSingleStep(1);
            vertical->setPageStep(std::max(1, page));
            vertical->setRange(0, fits ? 0 : rows - page);
        } else {
            vertical->setSingleStep(h);
            vertical->setPageStep(height);
            // The bar runs to where the last row's bottom meets the viewport's, clamped into int.
            vertical->setRange(0,
                               static_cast<int>(std::clamp<qint64>(contents - height, 0, INT_MAX)));
        }
        horizontal->setSingleStep(std::max(1, size.width()));
        horizontal->setPageStep(viewport()->width());
        // Every row is measured as wide as the sampled row, so the bar scrolls over what that
        // width exceeds the viewport by.
        horizontal->setRange(0, std::max(0, size.width() - viewport()->width()));
    }
    QAbstractItemView::updateGeometries();
}

QSize HeadwordList::viewportSizeHint() const {
    const int rows = Rows();
    if (rows == 0) {
        return QAbstractItemView::viewportSizeHint();
    }
    const QSize size = RowSize();
    // The sampled row's width over every row's height, capped at INT_MAX.
    return {size.width(),
            static_cast<int>(std::min<qint64>(static_cast<qint64>(rows) * size.height(), INT_MAX))};
}
