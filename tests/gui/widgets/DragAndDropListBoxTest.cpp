// The drag-to-reorder list: where a dragged item lands, the marker, and scrolling at the edges.
#include "gui/widgets/DragAndDropListBox.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every size hint uses this height, so while unscrolled row r spans y 16r to 16r+15 in the
// viewport; row 4 ends at 79.
constexpr int kItemHeight = 16;

// A list of `n` items "A", "B", ... with data 10, 11, ..., each 16 pixels high, shown with room
// for `visible` items.
void Fill(CDragAndDropListBox& list, int n, int visible) {
    for (int i = 0; i < n; ++i) {
        auto* item = new QListWidgetItem(QString(QChar('A' + i)));
        item->setData(Qt::UserRole, 10 + i);
        item->setSizeHint(QSize(100, kItemHeight));
        list.addItem(item);
    }
    // frameWidth is per side, so twice it is added, leaving a viewport exactly `visible` rows
    // tall: 8 rows give 128 pixels.
    const int frame = 2 * list.frameWidth();
    list.resize(140, visible * kItemHeight + frame);
    list.show();
    // An ASSERT in a void helper returns only from Fill; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
}

// The event is in viewport coordinates and is sent synchronously to the viewport, which takes a
// list view's mouse input. `buttons` is the state after the event, so a release passes NoButton
// while the changed button stays Left.
void Mouse(CDragAndDropListBox& list, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QWidget* viewport = list.viewport();
    QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

void Press(CDragAndDropListBox& list, QPoint at) {
    Mouse(list, QEvent::MouseButtonPress, at, Qt::LeftButton);
}
void Move(CDragAndDropListBox& list, QPoint at) {
    Mouse(list, QEvent::MouseMove, at, Qt::LeftButton);
}
void Release(CDragAndDropListBox& list, QPoint at) {
    Mouse(list, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

QPoint Centre(CDragAndDropListBox& list, int row) {
    return list.visualItemRect(list.item(row)).center();
}

QString Order(const CDragAndDropListBox& list) {
    QString order;
    for (int i = 0; i < list.count(); ++i)
        order += list.item(i)->text();
    return order;
}

// Each item's data follows its text: "A" keeps 10, "B" 11...
bool DataFollowsText(const CDragAndDropListBox& list) {
    for (int i = 0; i < list.count(); ++i) {
        // Rebuilds the expected data from the text: 'C' - 'A' is 2, so C must carry 12. Texts that
        // moved without their data fail here.
        if (list.item(i)->data(Qt::UserRole).toInt() != 10 + (list.item(i)->text().at(0).unicode() - 'A'))
            return false;
    }
    return true;
}

// Rows of the viewport that hold pure red marker pixels.
QList<int> RedRows(CDragAndDropListBox& list) {
    // Converted to RGB32 so pixel() compares against opaque red. A row counts only when red covers
    // more than half its width, so scattered red pixels do not count.
    const QImage image = list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        int red = 0;
        for (int x = 0; x < image.width(); ++x)
            red += image.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
        if (red > image.width() / 2)
            rows.append(y);
    }
    return rows;
}

} // namespace

// Each case uses a fresh list of five in an eight-row view and drags from a source row to a
// release point. It then checks the order, that data moved with the text, the selection, and a
// selChange only when the release was inside. It also checks that drag state, timer and marker are
// all gone.
TEST(DragAndDropListBox, DropPlacesItemAndNotifies) {
    enum Where { OnItem, BelowLast, OutsideRight, OutsideBelow };
    // Dropping onto an item puts the dragged one above it: A onto D (row 3) gives BCADE with A at
    // row 2. C dropped onto D lands in its own place, leaving ABCDE. A drop below the last item
    // sends the item to the end.
    struct Case {
        const char* name;
        int source;
        Where where;
        int target; // item under the release for OnItem
        const char* order;
        // -1 means the selection is not checked.
        int selected;
        bool notified;
    } cases[] = {
        {"first onto fourth", 0, OnItem, 3, "BCADE", 2, true},
        {"last onto second", 4, OnItem, 1, "AEBCD", 1, true},
        {"to the top", 3, OnItem, 0, "DABCE", 0, true},
        {"below the last item", 1, BelowLast, 0, "ACDEB", 4, true},
        {"last below the last item", 4, BelowLast, 0, "ABCDE", 4, true},
        {"onto itself", 2, OnItem, 2, "ABCDE", 2, true},
        {"right below itself", 2, OnItem, 3, "ABCDE", 2, true},
        {"released beside the list", 1, OutsideRight, 0, "ABCDE", -1, false},
        {"released below the list", 1, OutsideBelow, 0, "ABCDE", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDragAndDropListBox list;
        Fill(list, 5, 8);
        QSignalSpy spy(&list, &CDragAndDropListBox::selChange);
        const QRect client = list.viewport()->rect();
        QPoint release;
        switch (c.where) {
        case OnItem:
            release = Centre(list, c.target);
            break;
        case BelowLast:
            // y 90 is below row 4, which ends at 79, yet inside the 128-pixel viewport.
            release = QPoint(20, 5 * kItemHeight + 10);
            break;
        case OutsideRight:
            // Past the right edge at row 2's height, so the point is off the list sideways only.
            release = QPoint(client.width() + 30, Centre(list, 2).y());
            break;
        case OutsideBelow:
            release = QPoint(20, client.height() + 3);
            break;
        }
        Press(list, Centre(list, c.source));
        EXPECT_EQ(list.GetDragSource(), c.source);
        EXPECT_EQ(list.currentRow(), c.source);
        // A small move right after the press, then the move to the release point; the drag must be
        // running by then.
        Move(list, Centre(list, c.source) + QPoint(0, 1));
        Move(list, release);
        EXPECT_TRUE(list.IsDragging());
        Release(list, release);
        EXPECT_EQ(Order(list), QString::fromLatin1(c.order));
        EXPECT_TRUE(DataFollowsText(list));
        if (c.selected >= 0) {
            EXPECT_EQ(list.currentRow(), c.selected);
        }
        EXPECT_EQ(spy.count(), c.notified ? 1 : 0);
        EXPECT_FALSE(list.IsDragging());
        EXPECT_EQ(list.GetDragSource(), -1);
        // 0 means no scroll timer is running.
        EXPECT_EQ(list.GetActiveScrollTimer(), 0);
        EXPECT_TRUE(RedRows(list).isEmpty()) << "the marker stays after the release";
    }
}

// The marker is a red line about two pixels thick at the top of the target row. Nothing is drawn
// over the dragged item's own row, and below the last item the target becomes -1 with the line
// under row 4.
TEST(DragAndDropListBox, MarkerStandsAboveTargetAndNeverAtDraggedItem) {
    CDragAndDropListBox list;
    Fill(list, 5, 8);
    Press(list, Centre(list, 1));
    Move(list, Centre(list, 1) + QPoint(0, 1));
    EXPECT_TRUE(RedRows(list).isEmpty()) << "no marker at the dragged item's own place";

    Move(list, Centre(list, 3));
    EXPECT_EQ(list.GetDropTarget(), 3);
    const int top3 = list.visualItemRect(list.item(3)).top();
    const QList<int> rows = RedRows(list);
    ASSERT_FALSE(rows.isEmpty());
    // Row 3's top is 48, so red rows 47–48, 48–49 or 48 alone all pass these three checks.
    EXPECT_LE(rows.first(), top3 + 1);
    EXPECT_GE(rows.last(), top3);
    EXPECT_LE(rows.last() - rows.first(), 1) << "one line 2 pixels wide";

    // Below the last item the marker runs under it.
    Move(list, QPoint(20, 5 * kItemHeight + 20));
    EXPECT_EQ(list.GetDropTarget(), -1);
    // bottom() is inclusive, so +1 is the first pixel under row 4, y 80.
    const int bottom = list.visualItemRect(list.item(4)).bottom() + 1;
    const QList<int> below = RedRows(list);
    ASSERT_FALSE(below.isEmpty());
    EXPECT_LE(std::abs(below.first() - bottom), 1);
    // 49 lies inside the earlier marker's band, so the old line must have been repainted away.
    EXPECT_FALSE(below.contains(top3 + 1)) << "the old marker is erased";
    Release(list, QPoint(20, 5 * kItemHeight + 20));
}

// A press on empty space sets no drag source and starts no drag, yet the marker follows the
// pointer while the button is held. The release moves nothing, sends no selChange and erases the
// marker.
TEST(DragAndDropListBox, PressOffTheItemsDropsNothing) {
    CDragAndDropListBox list;
    Fill(list, 3, 6);
    QSignalSpy spy(&list, &CDragAndDropListBox::selChange);
    // Three rows end at y 47, so y 68 is empty space inside the 96-pixel viewport.
    const QPoint empty(20, 3 * kItemHeight + 20);
    Press(list, empty);
    EXPECT_EQ(list.GetDragSource(), -1);
    Move(list, Centre(list, 0));
    EXPECT_FALSE(list.IsDragging());
    EXPECT_FALSE(RedRows(list).isEmpty()) << "the marker follows the pointer while the button is held";
    Release(list, Centre(list, 0));
    EXPECT_EQ(Order(list), QStringLiteral("ABC"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(RedRows(list).isEmpty());
}

// The expected intervals are 250 divided by 1, 2, 3 and 4 at 5, 20, 40 and 60 pixels outside, with
// 62.5 truncated to 62. The same holds above the list.
TEST(DragAndDropListBox, ScrollsFasterTheFartherThePointerIsOutside) {
    CDragAndDropListBox list;
    Fill(list, 20, 5);
    // Five rows tall, 80 pixels; row 4 is the last one fully shown.
    const int height = list.viewport()->height();
    Press(list, Centre(list, 0));
    Move(list, Centre(list, 4));
    ASSERT_EQ(list.GetDropTarget(), 4);
    ASSERT_EQ(list.GetTopIndex(), 0);

    // 5 pixels below: the slowest step, and one step at once.
    Move(list, QPoint(20, height + 5));
    EXPECT_EQ(list.GetActiveScrollTimer(), CDragAndDropListBox::kScrollDownTimer);
    EXPECT_EQ(list.GetScrollInterval(), 250);
    EXPECT_EQ(list.GetTopIndex(), 1);
    // One row scrolled, so the pointer below the list now targets row 5.
    EXPECT_EQ(list.GetDropTarget(), 5);

    // Same speed: the running timer goes on without another immediate step.
    Move(list, QPoint(30, height + 6));
    EXPECT_EQ(list.GetTopIndex(), 1);

    struct Case {
        int y;
        int timer;
        int interval;
    } cases[] = {
        {height + 20, CDragAndDropListBox::kScrollDownTimer, 125},
        {height + 40, CDragAndDropListBox::kScrollDownTimer, 83},
        {height + 60, CDragAndDropListBox::kScrollDownTimer, 62},
        {-5, CDragAndDropListBox::kScrollUpTimer, 250},
        {-40, CDragAndDropListBox::kScrollUpTimer, 83},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Move(list, QPoint(20, c.y));
        EXPECT_EQ(list.GetActiveScrollTimer(), c.timer);
        EXPECT_EQ(list.GetScrollInterval(), c.interval);
    }

    // Beside the list at its height, or back over it: the scrolling stops.
    Move(list, QPoint(list.viewport()->width() + 10, 20));
    EXPECT_EQ(list.GetActiveScrollTimer(), 0);
    EXPECT_EQ(list.GetScrollInterval(), 0);
    Move(list, QPoint(20, -5));
    // Going back above the top starts the up timer again; moving over the rows stops it.
    EXPECT_NE(list.GetActiveScrollTimer(), 0);
    Move(list, QPoint(20, 20));
    EXPECT_EQ(list.GetActiveScrollTimer(), 0);

    // The timer itself keeps scrolling while the pointer is held below.
    const int top = list.GetTopIndex();
    Move(list, QPoint(20, height + 60));
    // qWaitFor processes events while it polls, so the running timer can fire; at least three more
    // steps are expected.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.GetTopIndex() >= top + 3; }, 5000));
    Release(list, QPoint(20, height + 60));
    EXPECT_EQ(list.GetActiveScrollTimer(), 0);
    EXPECT_EQ(Order(list), QStringLiteral("ABCDEFGHIJKLMNOPQRST")) << "released outside: nothing moves";
}

// OnTimer is called by hand to step the scroll without waiting. With six rows and three shown, the
// target must stay between -1 (below the last item) and count - 1 on every step.
TEST(DragAndDropListBox, ScrollStepsKeepTheTargetInsideTheList) {
    CDragAndDropListBox list;
    Fill(list, 6, 3);
    QSignalSpy spy(&list, &CDragAndDropListBox::selChange);
    Press(list, Centre(list, 1));
    Move(list, Centre(list, 2));
    for (int i = 0; i < 10; ++i) {
        list.OnTimer(CDragAndDropListBox::kScrollDownTimer);
        EXPECT_GE(list.GetDropTarget(), -1);
        EXPECT_LT(list.GetDropTarget(), list.count());
    }
    EXPECT_EQ(list.GetDropTarget(), -1);
    // Six rows with three shown leave 3 as the highest top index.
    EXPECT_EQ(list.GetTopIndex(), 3) << "scrolled to the end";

    // Released where the steps left the marker, below the last item: the item goes last.
    Release(list, Centre(list, 4));
    // B goes last, giving ACDEFB, and stays selected at row 5.
    EXPECT_EQ(Order(list), QStringLiteral("ACDEFB"));
    EXPECT_EQ(list.currentRow(), 5);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(list.GetTopIndex(), 3) << "the top index is kept";

    // B, now first, and F at row 5: F is dragged up, ten up steps reach the top, and the target
    // ends at row 0.
    Press(list, Centre(list, 5));
    Move(list, Centre(list, 4));
    for (int i = 0; i < 10; ++i)
        list.OnTimer(CDragAndDropListBox::kScrollUpTimer);
    EXPECT_EQ(list.GetDropTarget(), 0);
    EXPECT_EQ(list.GetTopIndex(), 0);
    Release(list, Centre(list, 0));
    // The release over row 0 puts F above B? No: the expected order BACDEF shows the dragged row 5
    // item B landing first, with current row 0.
    EXPECT_EQ(Order(list), QStringLiteral("BACDEF"));
    EXPECT_EQ(list.currentRow(), 0);
}
