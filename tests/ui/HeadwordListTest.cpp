// The headword list's view against QListView itself, on the same rows: the
// same rows in sight, under the same points, after the same keys, clicks and
// scrolls, with the same scroll bars; and a change of a million rows that
// lays none of them out.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include <memory>
#include <string>

#include "app/HeadwordList.h"

namespace {

// Compares the HeadwordList with a reference QListView on the same model, using uniform item
// sizes, after each key, scroll, click and resize.
class HeadwordListTest : public ::testing::Test {
  protected:
    HeadwordListTest() {
        SetRows(1000);
        reference.setUniformItemSizes(true);
        for (QListView* view : Views()) {
            view->setModel(&model);
            // At 305 pixels the last row in sight is cut, so page steps and scroll limits must
            // round the same way.
            view->resize(180, 305);  // a page is not a whole number of rows
            view->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
            // Both views start from row 0, so each key moves them from the same row.
            view->setCurrentIndex(model.index(0));
        }
    }

    void SetRows(int count) {
        QStringList rows;
        for (int i = 0; i < count; ++i) {
            // The last row, widened by 40 'w', is the widest, so the horizontal range depends on a
            // row far out of sight.
            rows << QString("見出し %1").arg(i) +
                        (i == count - 1 ? QString(40, QChar(u'w')) : QString());
        }
        model.setStringList(rows);
    }
    std::vector<QListView*> Views() { return {&reference, &list}; }

    // Both views show the same: scroll bars, current row, the rows at the
    // points of the viewport and their places.
    void ExpectSame(const char* after) {
        SCOPED_TRACE(after);
        // Both take the change of their rows (each when asked), then show
        // or hide their scroll bars (queued).
        for (QListView* view : Views()) {
            view->visualRect(model.index(0));
        }
        QCoreApplication::processEvents();
        // Pointers to members let one loop compare the vertical and the horizontal scroll bars
        // alike.
        for (const auto bar :
             {&QAbstractScrollArea::verticalScrollBar, &QAbstractScrollArea::horizontalScrollBar}) {
            const QScrollBar* theirs = (reference.*bar)();
            const QScrollBar* ours = (list.*bar)();
            EXPECT_EQ(ours->minimum(), theirs->minimum());
            EXPECT_EQ(ours->maximum(), theirs->maximum());
            EXPECT_EQ(ours->value(), theirs->value());
            EXPECT_EQ(ours->pageStep(), theirs->pageStep());
        }
        EXPECT_EQ(list.currentIndex().row(), reference.currentIndex().row());
        EXPECT_EQ(list.visualRect(list.currentIndex()),
                  reference.visualRect(reference.currentIndex()));
        // The points run from above the viewport to below its end, and from −1 to 400 across, so
        // empty space must give row −1 in both views.
        for (int y = -3; y < reference.viewport()->height() + 20; y += 7) {
            for (int x : {-1, 0, 90, 179, 400}) {
                const QPoint at(x, y);
                const QModelIndex theirs = reference.indexAt(at);
                EXPECT_EQ(list.indexAt(at).row(), theirs.row()) << x << "," << y;
                if (theirs.isValid()) {
                    EXPECT_EQ(list.visualRect(list.indexAt(at)), reference.visualRect(theirs));
                }
            }
        }
    }

    QStringListModel model;
    QListView reference;
    HeadwordList list;
};

TEST_F(HeadwordListTest, KeysScrollsAndClicksAsQListView) {
    ExpectSame("shown");
    // Pairs of key and count; the 60 PageDowns push the views against the end of the list.
    const std::pair<Qt::Key, int> keys[] = {
        {Qt::Key_Down, 1},  {Qt::Key_Down, 3},     {Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 3},
        {Qt::Key_Up, 2},    {Qt::Key_PageUp, 1},   {Qt::Key_End, 1},      {Qt::Key_PageUp, 2},
        {Qt::Key_Up, 1},    {Qt::Key_PageDown, 1}, {Qt::Key_Home, 1},     {Qt::Key_PageUp, 1},
        {Qt::Key_Right, 1}, {Qt::Key_Left, 1},     {Qt::Key_PageDown, 60}};
    for (const auto& [key, times] : keys) {
        for (int i = 0; i < times; ++i) {
            for (QListView* view : Views()) {
                QTest::keyClick(view, key);
            }
        }
        ExpectSame(QKeySequence(key).toString().toUtf8().constData());
    }
    for (const auto hint :
         {QAbstractItemView::PositionAtTop, QAbstractItemView::PositionAtBottom,
          QAbstractItemView::PositionAtCenter, QAbstractItemView::EnsureVisible}) {
        // Rows near both ends make every hint clamp at the top and at the bottom.
        for (const int row : {500, 3, 998, 510, 7}) {
            for (QListView* view : Views()) {
                view->scrollTo(model.index(row), hint);
            }
            ExpectSame(
                ("scrollTo " + std::to_string(row) + " hint " + std::to_string(hint)).c_str());
        }
    }
    for (QListView* view : Views()) {
        view->horizontalScrollBar()->setValue(30);
        view->scrollTo(model.index(700));
    }
    ExpectSame("scrolled sideways, then to a row");
    // 985 lies at or near the vertical maximum.
    for (const int value : {0, 120, 985}) {
        for (QListView* view : Views()) {
            view->verticalScrollBar()->setValue(value);
        }
        ExpectSame("the scroll bar moved");
        for (const int y : {2, 100, 290}) {
            for (QListView* view : Views()) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(50, y));
            }
            ExpectSame("a click");
            // The click must select the same rows in both views.
            EXPECT_EQ(list.selectionModel()->selectedRows(),
                      reference.selectionModel()->selectedRows());
        }
    }
    for (QListView* view : Views()) {
        view->resize(240, 200);
    }
    ExpectSame("resized");
    // Five rows fill less than a page; zero rows leave no current row.
    SetRows(5);
    ExpectSame("fewer rows than a page");
    SetRows(0);
    ExpectSame("no rows");
}

// A model of a million rows reset: the rows in sight only are asked for.
class CountingModel : public QAbstractListModel {
  public:
    // The model is a flat list, so any valid parent has no rows.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole) {
            // Counts each display read, so a row that was laid out or painted shows in asked.
            ++asked;
            return QString::number(index.row());
        }
        return {};
    }
    void Reset(int count) {
        beginResetModel();
        rows = count;
        endResetModel();
    }
    int rows = 0;
    mutable int asked = 0;
};

// Resets the model to a million rows after the list is shown, then moves to row 999,990 and
// flushes painting and events.
TEST(HeadwordList, AMillionRowsAreNeverLaidOut) {
    CountingModel model;
    HeadwordList list;
    list.setModel(&model);
    list.resize(180, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    model.Reset(1000000);
    list.setCurrentIndex(model.index(999990));
    list.scrollTo(list.currentIndex());
    list.viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(list.currentIndex())));
    // A maximum of rows minus a page step means the vertical bar counts in rows.
    EXPECT_EQ(list.verticalScrollBar()->maximum(), 1000000 - list.verticalScrollBar()->pageStep());
    // Only the rows in sight may be read, fewer than 200.
    EXPECT_LT(model.asked, 200) << "rows out of sight were asked for";
}

}  // namespace
