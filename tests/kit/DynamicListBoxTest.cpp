/*
 * Drives a list box widget with synthetic Qt events and checks its row chain, scrolling,
 * selection, drawing, raised events and highlight fading. The fixture builds one list around a
 * recording highlight and a recording handler, fills it with test rows, and collects both
 * overloads of the list's signal in one vector in order of arrival. Events go in through
 * sendEvent, which returns after delivery, so a test can check the result on its next line. The
 * list's fade thread runs beside the tests, so the timed test reads row state under the list's
 * lock, and the last test checks that this thread ends before rows are destroyed.
 */
#include "kit/CDynamicListBox.h"
#include "kit/IDynamicListHandler.h"
#include "kit/INodeHighlight.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct HighlightCall
{
    bool m_bStart;
    void* m_pData;
};

// Only start and stop calls are kept, in one sequence, so that a test can tell both how many came
// and which row's data they carried.
class RecordingHighlight final : public INodeHighlight
{
public:
    void StartHighlightNode(void* data) override { m_vecCalls.push_back({true, data}); }
    void StopHighlightNode(void* data) override { m_vecCalls.push_back({false, data}); }
    void HighlightSingleNode(void*) override {}
    void StopAllHighlighting() override {}

    std::vector<HighlightCall> m_vecCalls;
};

class RecordingHandler final : public IDynamicListHandler
{
public:
    void MoveCurrentlySelectedItem(eDirection direction) override
    {
        // The move is recorded before the callback runs, so the record stays in call order even
        // when the callback changes the list. The direction is stored as an int: 0 for up, 1 for
        // down.
        m_vecMoves.push_back(direction);
        if (m_fnOnMove)
            m_fnOnMove(direction);
    }

    std::vector<int> m_vecMoves;
    std::function<void(eDirection)> m_fnOnMove;
};

// A row that knows its identifier, may answer another click event left of x = 20, shows a
// tooltip, and records on destruction whether the list's fade thread was still running.
class TestRow final : public CDynamicListBoxItem
{
public:
    // The item data is the number 1000 + id in pointer form. It differs for each row and is not
    // null even for id 0, so a search for null data matches no row. It is an identity to compare,
    // not an address to read.
    TestRow(int id, unsigned clickMsg, unsigned dblClickMsg)
        : CDynamicListBoxItem(reinterpret_cast<void*>(static_cast<intptr_t>(1000 + id)), clickMsg,
                              dblClickMsg)
        , m_nId(id)
    {
    }
    // The thread object is queried here, so it must still exist, stopped or not, when the list
    // deletes its rows. Rows without the two pointers record nothing.
    ~TestRow() override
    {
        if (m_pThread && m_pThreadRunningAtDelete)
            m_pThreadRunningAtDelete->push_back(m_pThread->isRunning());
    }

    unsigned GetClickMsg(QPoint& point) override
    {
        // x is relative to the row: 19 still gives the icon's event, 20 the row's own. With the
        // default icon event of 0, the left part answers 0.
        return point.x() < 20 ? m_nIconClickMsg : m_nClickMsg;
    }
    std::string GetTooltip(QPoint&) override { return "Row " + std::to_string(m_nId); }
    bool MatchItemViaId(int id) const override { return id == m_nId; }

    int m_nId;
    unsigned m_nIconClickMsg = 0;
    const QThread* m_pThread = nullptr;
    std::vector<bool>* m_pThreadRunningAtDelete = nullptr;
};

// Opens the list's state to the tests.
class TestList final : public CDynamicListBox
{
public:
    using CDynamicListBox::CDynamicListBox;
    using CDynamicListBox::m_cFadeThread;
    using CDynamicListBox::m_nThumbDragRows;
    using CDynamicListBox::m_nTopRow;
    using CDynamicListBox::m_nVisibleRows;
    using CDynamicListBox::m_pTopItem;
};

struct RaisedEvent
{
    int m_nEvent;
    int m_nParameters;
    bool m_bWithPoint;
    QPoint m_ptClick;

    // The point counts only when both events carry one, so expected short-form events can leave it
    // empty.
    bool operator==(const RaisedEvent& other) const
    {
        return m_nEvent == other.m_nEvent && m_nParameters == other.m_nParameters &&
               m_bWithPoint == other.m_bWithPoint &&
               (!m_bWithPoint || m_ptClick == other.m_ptClick);
    }
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of RaisedEvent. Without it a failed comparison would print raw bytes instead of, for example,
// {10, 0, point (50, 12)}.
void PrintTo(const RaisedEvent& e, std::ostream* os)
{
    *os << "{" << e.m_nEvent << ", " << e.m_nParameters << (e.m_bWithPoint ? ", point (" : "")
        << (e.m_bWithPoint ? std::to_string(e.m_ptClick.x()) + ", " +
                                 std::to_string(e.m_ptClick.y()) + ")"
                           : "")
        << "}";
}

constexpr int kClick = 10;
constexpr int kDblClick = 11;
constexpr int kShift = static_cast<int>(Qt::ShiftModifier);

// A list 160 x 202 pixels: eight rows fit.
class DynamicListBoxTest : public ::testing::Test
{
protected:
    // QRect built from two points includes both corners, so (0, 0) to (159, 201) is 160 x 202.
    // Eight rows of 25 pixels take 200, and the two pixels left over are too few for a ninth.
    DynamicListBoxTest()
        : m_list(nullptr, QRect(QPoint(0, 0), QPoint(159, 201)), m_highlight, m_handler)
    {
        // The signal has two overloads with the same name, so each connection must name its
        // parameter types. Both feed one vector, which also makes the order between the short form
        // and the point form testable.
        QObject::connect(&m_list, QOverload<int, int>::of(&CDynamicListBox::itemListBoxEventRaised),
                         [this](int event, int parameters) {
                             m_vecEvents.push_back({event, parameters, false, QPoint()});
                         });
        QObject::connect(
            &m_list, QOverload<int, int, QPoint&>::of(&CDynamicListBox::itemListBoxEventRaised),
            [this](int event, int parameters, QPoint& point) {
                // The point is copied here, because the reference is only sure to be valid while
                // the signal is being delivered.
                m_vecEvents.push_back({event, parameters, true, point});
            });
    }

    // Rows with identifiers 0 to count - 1 from the top down.
    void Fill(int count)
    {
        // LoadItem puts each new row on top, so loading runs from the highest identifier down to
        // 0. For three rows, 2, 1 and 0 are loaded and the order from the top is 0, 1, 2.
        // Afterwards m_vecRows[id] is the row with that identifier, wherever it is moved later.
        m_vecRows.assign(static_cast<size_t>(count), nullptr);
        for (int id = count - 1; id >= 0; --id) {
            auto* row = new TestRow(id, kClick, kDblClick);
            m_vecRows[static_cast<size_t>(id)] = row;
            m_list.LoadItem(row);
        }
        // Anything raised while loading is dropped, so that tests see only the events of their own
        // actions.
        m_vecEvents.clear();
    }

    // Follows the m_pBelow links from the top row to the null at the end. The cast requires that
    // the list holds TestRow objects only.
    std::vector<int> OrderFromTop()
    {
        std::vector<int> ids;
        for (CDynamicListBoxItem* row = m_list.m_pTopItem; row; row = row->m_pBelow)
            ids.push_back(static_cast<TestRow*>(row)->m_nId);
        return ids;
    }

    void Mouse(QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::NoButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A release reports no button as still held, while a press or a move reports the given
        // one. A move with the default NoButton is therefore a hover, and one with LeftButton is a
        // drag.
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
        QMouseEvent event(type, pos, m_list.mapToGlobal(pos.toPoint()), button, buttons,
                          modifiers);
        QApplication::sendEvent(&m_list, &event);
    }

    void Leave()
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&m_list, &leave);
    }

    // Qt counts wheel angles in eighths of a degree, and a usual notch is 120. A positive delta
    // turns the wheel away from the user, which scrolls the list up.
    void Wheel(int delta)
    {
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&m_list, &event);
    }

    // The event position that the list's press handling maps to list y = 25 row + 12.
    static QPointF PressPoint(int row, int x = 50) { return QPointF(x + 1, 25 * row + 12 + 3); }

    // The highlight and the handler are declared before the list because it takes them in its
    // constructor. Members are destroyed in reverse order, so both also outlive the list and its
    // fade thread.
    RecordingHighlight m_highlight;
    RecordingHandler m_handler;
    TestList m_list;
    // These pointers do not own the rows. The list deletes them, so an entry must not be used
    // after its row has been removed.
    std::vector<TestRow*> m_vecRows;
    std::vector<RaisedEvent> m_vecEvents;
};

struct GeometryCase
{
    const char* m_pszName;
    int m_nRows;
    int m_nRemoved;
    bool m_bScrollBar;
    int m_nRowWidth;
};

class ListGeometry : public DynamicListBoxTest, public ::testing::WithParamInterface<GeometryCase>
{
};

// Nine rows need 225 pixels and no longer fit into 202, so a scroll bar appears and takes 10 of
// the 160 pixels of width. Removing the ninth row must give them back to the rows that stay.
TEST_P(ListGeometry, ScrollBarAppearsPastVisibleRowsAndNarrowsRows)
{
    const GeometryCase& c = GetParam();
    Fill(c.m_nRows);
    // Rows go from the bottom up: with nine rows and one removal, index 8 is taken out, which is
    // the row that had brought up the scroll bar.
    for (int i = 0; i < c.m_nRemoved; ++i)
        EXPECT_TRUE(m_list.RemoveItem(m_vecRows[static_cast<size_t>(c.m_nRows - 1 - i)]));
    // The number of visible rows comes from the height of the list, so it is 8 even when the list
    // is empty.
    EXPECT_EQ(m_list.m_nVisibleRows, 8u);
    EXPECT_EQ(m_list.ShowingScrollBars(), c.m_bScrollBar);
    for (CDynamicListBoxItem* row = m_list.m_pTopItem; row; row = row->m_pBelow) {
        EXPECT_EQ(row->m_nWidth, c.m_nRowWidth);
        EXPECT_EQ(row->m_nHeight, 25);
    }
    // The scroll bar's column is (20, 20, 20); without it the list's right border line is drawn.
    const QImage shot = m_list.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(159, 100)),
              c.m_bScrollBar ? QColor(20, 20, 20) : QColor(15, 15, 15));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ListGeometry,
    ::testing::Values(GeometryCase{"EightRowsFit", 8, 0, false, 160},
                      GeometryCase{"NinthRowShowsScrollBar", 9, 0, true, 150},
                      GeometryCase{"RemovingNinthWidensAgain", 9, 1, false, 160},
                      GeometryCase{"TwentyRows", 20, 0, true, 150},
                      GeometryCase{"Empty", 0, 0, false, 160}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

TEST_F(DynamicListBoxTest, ThumbAndTrackAreDrawnWhereTheRowsAre)
{
    Fill(20);
    // L = 202 - 23 = 179, total = max(202, 500) = 500: a = 0, b = trunc(202 / 500 * 179) = 72.
    QRect column, track, thumb;
    // The returned 82 is the last pixel line of the thumb: it starts at 11, below the up arrow,
    // and is 72 high, and 11 + 72 - 1 = 82.
    EXPECT_EQ(m_list.GetScrollBarRects(column, track, thumb), 82);
    EXPECT_EQ(thumb, QRect(QPoint(150, 11), QPoint(158, 82)));
    EXPECT_EQ(track, QRect(QPoint(150, 11), QPoint(158, 190)));
    const QImage shot = m_list.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(154, 40)), QColor(100, 100, 100));
    EXPECT_EQ(QColor(shot.pixel(154, 120)), QColor(51, 51, 51));
    // Five rows down: a = trunc(125 / 500 * 179) = 44.
    for (int i = 0; i < 5; ++i)
        m_list.ScrollDown();
    m_list.GetScrollBarRects(column, track, thumb);
    // Only the start moves, from 11 to 11 + 44 = 55. The height stays 72, so the thumb ends at 55
    // + 72 - 1 = 126.
    EXPECT_EQ(thumb, QRect(QPoint(150, 55), QPoint(158, 126)));
}

TEST_F(DynamicListBoxTest, RowsAreDrawnAtTheirPlaceAndTheCurrentOneSelected)
{
    Fill(3);
    ASSERT_TRUE(m_list.ForceSelection(1));
    const QImage shot = m_list.grab().toImage();
    // Background (30, 30, 30); the selected row (rows 27 to 49 on screen) is tinted green.
    const QColor plain(shot.pixel(80, 15));
    const QColor selected(shot.pixel(80, 40));
    EXPECT_EQ(plain, QColor(30, 30, 30));
    EXPECT_GT(selected.green(), selected.red());
    EXPECT_EQ(QColor(shot.pixel(80, 120)), QColor(30, 30, 30));
}

struct WheelCase
{
    const char* m_pszName;
    int m_nRows;
    int m_nStartRow;
    int m_nDelta;
    int m_nTopRow;
};

class ListWheel : public DynamicListBoxTest, public ::testing::WithParamInterface<WheelCase>
{
};

// Delta / 120, cut to whole notches, gives the rows to scroll: 240 from row 5 leads to 3, and 60
// leads nowhere. The top row stays between 0 and rows - 8, which is 12 for twenty rows, and a list
// that fits does not move.
TEST_P(ListWheel, ScrollsWholeNotches)
{
    const WheelCase& c = GetParam();
    Fill(c.m_nRows);
    for (int i = 0; i < c.m_nStartRow; ++i)
        m_list.ScrollDown();
    // Checked first because the expected result counts from this start row.
    ASSERT_EQ(m_list.m_nTopRow, c.m_nStartRow);
    Wheel(c.m_nDelta);
    EXPECT_EQ(m_list.m_nTopRow, c.m_nTopRow);
}

INSTANTIATE_TEST_SUITE_P(
    Deltas, ListWheel,
    ::testing::Values(WheelCase{"TwoNotchesUp", 20, 5, 240, 3},
                      WheelCase{"HalfNotchDoesNothing", 20, 5, 60, 5},
                      WheelCase{"OneNotchDown", 20, 5, -120, 6},
                      WheelCase{"StopsWithLastRowAtBottom", 20, 12, -240, 12},
                      WheelCase{"StopsAtTop", 20, 1, 360, 0},
                      WheelCase{"ShortListDoesNotScroll", 5, 0, -120, 0}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

struct DragCase
{
    const char* m_pszName;
    int m_nFrom;
    int m_nTo;
    bool m_bLowerHalf;
    std::vector<int> m_vecMoves;
};

class ListDrag : public DynamicListBoxTest, public ::testing::WithParamInterface<DragCase>
{
};

// A neighbouring row counts as passed only when the pointer is in its far half: the lower half
// when dragging down, the upper half when dragging up. The handler gets one call per row passed,
// so a drop from row 0 on the lower half of row 3 gives three calls.
TEST_P(ListDrag, DropAsksTheHandlerAndNeverReordersItself)
{
    const DragCase& c = GetParam();
    Fill(6);
    Mouse(QEvent::MouseMove, QPointF(50, 25 * c.m_nFrom + 12));
    Mouse(QEvent::MouseButtonPress, PressPoint(c.m_nFrom), Qt::LeftButton);
    // Rows are 25 high, so an offset of 20 is in the lower half and one of 5 in the upper. Moves
    // and releases use plain list coordinates; only presses go through PressPoint.
    const QPointF target(50, 25 * c.m_nTo + (c.m_bLowerHalf ? 20 : 5));
    Mouse(QEvent::MouseMove, target, Qt::LeftButton);
    EXPECT_TRUE(m_vecRows[static_cast<size_t>(c.m_nFrom)]->m_bDragging);
    Mouse(QEvent::MouseButtonRelease, target, Qt::LeftButton);
    EXPECT_EQ(m_handler.m_vecMoves, c.m_vecMoves);
    // This handler only records, so an unchanged order shows that the list leaves the reordering
    // to its handler.
    EXPECT_EQ(OrderFromTop(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The drag mark must go on each release, also when the drop led to no move.
    EXPECT_FALSE(m_vecRows[static_cast<size_t>(c.m_nFrom)]->m_bDragging);
}

INSTANTIATE_TEST_SUITE_P(
    Drops, ListDrag,
    ::testing::Values(DragCase{"LowerHalfOfRowBelow", 2, 3, true, {1}},
                      DragCase{"UpperHalfOfRowBelow", 2, 3, false, {}},
                      DragCase{"UpperHalfOfRowAbove", 2, 1, false, {0}},
                      DragCase{"LowerHalfOfRowAbove", 2, 1, true, {}},
                      DragCase{"OntoItself", 2, 2, true, {}},
                      DragCase{"ThreeRowsDown", 0, 3, true, {1, 1, 1}},
                      DragCase{"ThreeRowsUp", 4, 1, false, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

// The handler calls back into the list while the list is still handling the release, so links and
// places change in the middle of that work. Three down calls take row 0 from 0 1 2 3 4 through 1 0
// 2 3 4 and 1 2 0 3 4 to 1 2 3 0 4.
TEST_F(DynamicListBoxTest, HandlerThatMovesRowsDuringTheDropLeavesAConsistentList)
{
    Fill(5);
    m_handler.m_fnOnMove = [this](IDynamicListHandler::eDirection direction) {
        if (direction == IDynamicListHandler::eDown)
            m_list.MoveCurrentItemDown();
        else
            m_list.MoveCurrentItemUp();
    };
    Mouse(QEvent::MouseMove, QPointF(50, 12));
    Mouse(QEvent::MouseButtonPress, PressPoint(0), Qt::LeftButton);
    Mouse(QEvent::MouseMove, QPointF(50, 25 * 3 + 20), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPointF(50, 25 * 3 + 20), Qt::LeftButton);
    EXPECT_EQ(OrderFromTop(), (std::vector<int>{1, 2, 3, 0, 4}));
    // The press made row 0 current. The selection belongs to the row and not to its place, which
    // is why each further call moves the same row.
    EXPECT_EQ(m_list.m_pCurrentItem, m_vecRows[0]);
    int y = 0;
    // Each row's y must be 25 times its place in the chain, so links and positions are checked
    // against each other.
    for (CDynamicListBoxItem* row = m_list.m_pTopItem; row; row = row->m_pBelow, y += 25) {
        EXPECT_EQ(row->m_nY, y);
        EXPECT_FALSE(row->m_bDragging);
    }
}

struct PressCase
{
    const char* m_pszName;
    Qt::MouseButton m_eButton;
    int m_nX;
    unsigned m_nClickMsg;
    unsigned m_nIconClickMsg;
    std::vector<RaisedEvent> m_vecEvents;
};

class ListPress : public DynamicListBoxTest, public ::testing::WithParamInterface<PressCase>
{
};

// A left press raises the row's event in the short form and then in the point form, with the
// keyboard modifiers as parameter. At x = 10 the row answers 77 instead of its own 10, and a
// second pair follows for it. An event number of 0 raises nothing.
TEST_P(ListPress, SelectsTheRowAndRaisesItsEvents)
{
    const PressCase& c = GetParam();
    Fill(4);
    m_vecRows[2]->m_nClickMsg = c.m_nClickMsg;
    m_vecRows[2]->m_nIconClickMsg = c.m_nIconClickMsg;
    Mouse(QEvent::MouseButtonPress, PressPoint(2, c.m_nX), c.m_eButton, Qt::ShiftModifier);
    EXPECT_EQ(m_list.m_pCurrentItem, m_vecRows[2]);
    EXPECT_EQ(m_vecEvents, c.m_vecEvents);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ListPress,
    ::testing::Values(
        PressCase{"Left", Qt::LeftButton, 50, kClick, kClick,
                  {{kClick, kShift, false, {}}, {kClick, kShift, true, QPoint(50, 12)}}},
        PressCase{"LeftOnIconRaisesRowEventThenIconEvent",
                  Qt::LeftButton,
                  10,
                  kClick,
                  77,
                  {{kClick, kShift, false, {}},
                   {kClick, kShift, true, QPoint(10, 12)},
                   {77, kShift, false, {}},
                   {77, kShift, true, QPoint(10, 12)}}},
        PressCase{"LeftWithoutEvent", Qt::LeftButton, 50, 0, 0, {}},
        PressCase{"RightRaisesContextEventOnlyInShortForm", Qt::RightButton, 50, kClick, kClick,
                  {{4102, kShift, false, {}}}}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

// The event is sent alone, without the press that comes before a real double click. It must select
// the row by itself and raise no single-click event, and its parameter is 0 because no modifier is
// held.
TEST_F(DynamicListBoxTest, DoubleClickRaisesTheDoubleClickEvent)
{
    Fill(3);
    Mouse(QEvent::MouseButtonDblClick, PressPoint(1), Qt::LeftButton);
    EXPECT_EQ(m_list.m_pCurrentItem, m_vecRows[1]);
    EXPECT_EQ(m_vecEvents, (std::vector<RaisedEvent>{{kDblClick, 0, false, {}},
                                                     {kDblClick, 0, true, QPoint(50, 12)}}));
}

// Selecting the current row again or asking for an unknown identifier returns false and raises
// nothing, so three calls leave one event, in the short form only. The identifier -1 clears the
// selection and returns true; the events are compared before that call.
TEST_F(DynamicListBoxTest, ForceSelectionRaisesOnlyForANewRow)
{
    Fill(3);
    EXPECT_TRUE(m_list.ForceSelection(2));
    EXPECT_EQ(m_list.m_pCurrentItem, m_vecRows[2]);
    EXPECT_FALSE(m_list.ForceSelection(2));
    EXPECT_FALSE(m_list.ForceSelection(7));
    EXPECT_EQ(m_vecEvents, (std::vector<RaisedEvent>{{kClick, 0, false, {}}}));
    EXPECT_TRUE(m_list.ForceSelection(-1));
    EXPECT_EQ(m_list.m_pCurrentItem, nullptr);
}

// With nothing selected, moving down starts at the first row and moving up at the last. At the
// last row a further step down does not wrap around, keeps the selection and raises nothing.
TEST_F(DynamicListBoxTest, KeyboardSelectionStartsAtTheEnds)
{
    Fill(3);
    m_list.SelectItemBelow();
    EXPECT_EQ(m_list.m_pCurrentItem, m_vecRows[0]);
    m_list.ForceSelection(-1);
    m_list.SelectItemAbove();
    EXPECT_EQ(m_list.m_pCurrentItem, m_vecRows[2]);
    m_vecEvents.clear();
    m_list.SelectItemBelow();
    EXPECT_EQ(m_list.m_pCurrentItem, m_vecRows[2]);
    EXPECT_TRUE(m_vecEvents.empty());
}

TEST_F(DynamicListBoxTest, AddItemBeforeTakesThatRowsPlace)
{
    Fill(3);
    auto* added = new TestRow(9, kClick, kDblClick);
    // The new row takes y = 25 from row 1, and the rows from there on move down by 25. It also
    // becomes the current row, which raises the click event once.
    EXPECT_TRUE(m_list.AddItem(added, true, m_vecRows[1]));
    EXPECT_EQ(OrderFromTop(), (std::vector<int>{0, 9, 1, 2}));
    EXPECT_EQ(added->m_nY, 25);
    EXPECT_EQ(m_vecRows[1]->m_nY, 50);
    EXPECT_EQ(m_vecRows[2]->m_nY, 75);
    EXPECT_EQ(m_list.m_pCurrentItem, added);
    EXPECT_EQ(m_vecEvents, (std::vector<RaisedEvent>{{kClick, 0, false, {}}}));
}

TEST_F(DynamicListBoxTest, MovingAndSwappingRowsKeepsLinksAndPlaces)
{
    Fill(4);
    // Nothing is selected yet, so there is no row to move and the call reports false.
    EXPECT_FALSE(m_list.MoveCurrentItemUp());
    m_list.ForceSelection(0);
    EXPECT_FALSE(m_list.CanCurrentItemBeMovedUp());
    EXPECT_TRUE(m_list.MoveCurrentItemDown());
    EXPECT_EQ(OrderFromTop(), (std::vector<int>{1, 0, 2, 3}));
    m_list.SwapItems(1, 0);
    EXPECT_EQ(OrderFromTop(), (std::vector<int>{0, 1, 2, 3}));
    // Row 0 was current before the swap and row 1 is afterwards, so unlike a move, a swap does not
    // leave the selection on the same row.
    EXPECT_EQ(m_list.m_pCurrentItem, m_vecRows[1]);
    ASSERT_TRUE(m_list.ForceSelection(3));
    EXPECT_FALSE(m_list.CanCurrentItemBeMovedDown());
    EXPECT_TRUE(m_list.MoveCurrentItemUp());
    EXPECT_EQ(OrderFromTop(), (std::vector<int>{0, 1, 3, 2}));
    // Row 2 changed places with row 3 and is now last, at 3 * 25 = 75. The top row must have no
    // row above it, or a walk upwards would leave the chain.
    EXPECT_EQ(m_vecRows[2]->m_nY, 75);
    EXPECT_EQ(m_list.m_pTopItem->m_pAbove, nullptr);
}

// Removing the current row clears the selection instead of leaving a pointer to the removed row.
// The rows below move up by one height: row 3 goes from 75 to 50.
TEST_F(DynamicListBoxTest, RemovingRowsClosesTheGap)
{
    Fill(4);
    m_list.ForceSelection(1);
    EXPECT_TRUE(m_list.RemoveItemViaItemData(m_vecRows[1]->m_pItemData));
    EXPECT_EQ(m_list.m_pCurrentItem, nullptr);
    EXPECT_EQ(OrderFromTop(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(m_vecRows[3]->m_nY, 50);
    EXPECT_FALSE(m_list.RemoveItemViaItemData(nullptr));
    EXPECT_FALSE(m_list.RemoveItem(nullptr));
    // This row lives on the stack and was never loaded. The list has to refuse it without deleting
    // it, or it would be destroyed a second time at the end of the test.
    TestRow stranger(42, kClick, kDblClick);
    EXPECT_FALSE(m_list.RemoveItem(&stranger));
    m_list.DeleteAllItems();
    EXPECT_TRUE(OrderFromTop().empty());
}

// A press is tested one pixel further left and three higher than its event position: (155, 197)
// counts as (154, 194), inside the down arrow's box. A press at 150 counts as 147, below the
// thumb, which ends at 82. None of these presses may select a row.
TEST_F(DynamicListBoxTest, ScrollArrowsAndTrackScrollTheView)
{
    Fill(20);
    // The down arrow's box is (149, 190) to (158, 199), the up arrow's (149, 1) to (158, 10).
    Mouse(QEvent::MouseButtonPress, QPointF(155, 197), Qt::LeftButton);
    EXPECT_EQ(m_list.m_nTopRow, 1);
    Mouse(QEvent::MouseButtonPress, QPointF(155, 8), Qt::LeftButton);
    EXPECT_EQ(m_list.m_nTopRow, 0);
    // The track below the thumb pages three rows down.
    Mouse(QEvent::MouseButtonPress, QPointF(155, 150), Qt::LeftButton);
    EXPECT_EQ(m_list.m_nTopRow, 3);
    EXPECT_EQ(m_list.m_pCurrentItem, nullptr);
}

TEST_F(DynamicListBoxTest, ThumbDragCommitsOnReleaseAndIsDiscardedOnLeave)
{
    Fill(20);
    // The thumb spans y 11 to 82; the 12 rows below the view share 179 - 72 = 107 pixels, so a
    // drag of 45 pixels moves trunc(45 / 8.92) = 5 rows.
    Mouse(QEvent::MouseButtonPress, QPointF(154, 43), Qt::LeftButton);
    Mouse(QEvent::MouseMove, QPointF(154, 88), Qt::LeftButton);
    // While the button is down, the distance is kept apart from the top row as a number of rows. A
    // release adds it to the top row; leaving the widget drops it.
    EXPECT_EQ(m_list.m_nThumbDragRows, 5);
    Leave();
    EXPECT_EQ(m_list.m_nTopRow, 0);
    EXPECT_EQ(m_list.m_nThumbDragRows, 0);

    Mouse(QEvent::MouseButtonPress, QPointF(154, 43), Qt::LeftButton);
    Mouse(QEvent::MouseMove, QPointF(154, 88), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPointF(154, 88), Qt::LeftButton);
    EXPECT_EQ(m_list.m_nTopRow, 5);
    // Dragging far past the end stops with the last row at the bottom.
    Mouse(QEvent::MouseButtonPress, QPointF(154, 90), Qt::LeftButton);
    // After five rows the thumb spans 55 to 126, so the press hits it. The pull of 310 pixels
    // would be about 34 rows, but only 7 are left before the last row reaches the bottom, so 5 + 7
    // = 12.
    Mouse(QEvent::MouseMove, QPointF(154, 400), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPointF(154, 400), Qt::LeftButton);
    EXPECT_EQ(m_list.m_nTopRow, 12);
}

TEST_F(DynamicListBoxTest, HoverHighlightsTheRowsEntryAndLeavingStopsAll)
{
    Fill(3);
    Mouse(QEvent::MouseMove, QPointF(50, 37));
    EXPECT_TRUE(m_vecRows[1]->m_bHovered);
    EXPECT_FALSE(m_vecRows[0]->m_bHovered);
    // Start calls may come more than once, so each one is checked for the row's data. The flag
    // fails the test when none came, which the loop alone would let pass.
    bool started = false;
    for (const HighlightCall& call : m_highlight.m_vecCalls) {
        if (call.m_bStart) {
            EXPECT_EQ(call.m_pData, m_vecRows[1]->m_pItemData);
            started = true;
        }
    }
    EXPECT_TRUE(started);
    m_highlight.m_vecCalls.clear();
    Leave();
    EXPECT_FALSE(m_vecRows[1]->m_bHovered);
    // Three stop calls are expected, as many as there are rows, although only one row was hovered.
    ASSERT_EQ(m_highlight.m_vecCalls.size(), 3u);
    for (const HighlightCall& call : m_highlight.m_vecCalls)
        EXPECT_FALSE(call.m_bStart);
}

TEST_F(DynamicListBoxTest, TooltipComesFromTheRowUnderThePointer)
{
    Fill(20);
    // The point's y of 62 lies in the third row, 50 to 74. Scrolling by five adds 5 to the row
    // found there, so 2 becomes 7.
    QHelpEvent help(QEvent::ToolTip, QPoint(50, 62), m_list.mapToGlobal(QPoint(50, 62)));
    EXPECT_TRUE(QApplication::sendEvent(&m_list, &help));
    EXPECT_EQ(QToolTip::text(), QString("Row 2"));
    // Scrolled five rows down, the same point is over row 7.
    for (int i = 0; i < 5; ++i)
        m_list.ScrollDown();
    EXPECT_TRUE(QApplication::sendEvent(&m_list, &help));
    EXPECT_EQ(QToolTip::text(), QString("Row 7"));
    // The tooltip is shared by the whole application, so it is hidden again before other tests
    // run.
    QToolTip::hideText();
}

struct FadeCase
{
    const char* m_pszName;
    int m_nFade;
    bool m_bHovered;
    int m_nElapsed;
    int m_nExpected;
    bool m_bChanged;
};

class ListFadeStep : public DynamicListBoxTest, public ::testing::WithParamInterface<FadeCase>
{
};

// A hovered row jumps to the full 200 whatever time has passed; others lose one unit per
// millisecond: 200 - 50 = 150. The result stops at 0, since 30 - 50 would be negative. The return
// value tells whether a row changed, and a row resting at 0 is no change.
TEST_P(ListFadeStep, CountsDownByElapsedTime)
{
    const FadeCase& c = GetParam();
    Fill(1);
    m_vecRows[0]->m_nHighlightFade = c.m_nFade;
    m_vecRows[0]->m_bHovered = c.m_bHovered;
    EXPECT_EQ(m_list.StepHighlightFade(c.m_nElapsed), c.m_bChanged);
    EXPECT_EQ(m_vecRows[0]->m_nHighlightFade, c.m_nExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ListFadeStep,
    ::testing::Values(FadeCase{"HoveredStaysFull", 120, true, 50, 200, true},
                      FadeCase{"LeftRowFades", 200, false, 50, 150, true},
                      FadeCase{"StopsAtZero", 30, false, 50, 0, true},
                      FadeCase{"IdleRowIsNoChange", 0, false, 50, 0, false}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

struct FrameCase
{
    int m_nFade;
    int m_nAlpha;
};

class RowFrame : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(RowFrame, AlphaFollowsTheFade)
{
    CDynamicListBoxItem row(nullptr, 0, 0);
    row.m_nHighlightFade = GetParam().m_nFade;
    QImage image(80, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read, so that the drawing is
        // finished.
        QPainter painter(&image);
        row.RenderItem(painter, QRect(10, 10, 50, 20));
    }
    // The rectangle starts at x = 10, so this pixel is on its left edge, while (30, 20) lies
    // inside and must stay transparent: only a frame is drawn. A fade of 100 gives 127.5, cut to
    // 127, and a fade of 1 gives 1.275, cut to 1.
    EXPECT_EQ(qAlpha(image.pixel(10, 20)), GetParam().m_nAlpha);
    EXPECT_EQ(qAlpha(image.pixel(30, 20)), 0);
}

// alpha = trunc(fade * 255 / 200)
INSTANTIATE_TEST_SUITE_P(Fades, RowFrame,
                         ::testing::Values(FrameCase{200, 255}, FrameCase{100, 127},
                                           FrameCase{1, 1}, FrameCase{0, 0}));

TEST_F(DynamicListBoxTest, FadeThreadFadesARowThePointerLeft)
{
    Fill(2);
    Mouse(QEvent::MouseMove, QPointF(50, 12));
    QElapsedTimer wait;
    wait.start();
    // The fade thread writes the fades under the list's lock.
    const auto fadeOf = [this](size_t row) {
        // The lock is held for one read only and is free again during the wait between reads. Held
        // across the wait, it would keep the fade thread from making progress.
        const std::lock_guard<std::recursive_mutex> lock(m_list.m_cFadeThread.m_mutexList);
        return m_vecRows[row]->m_nHighlightFade;
    };
    while (fadeOf(0) != 200 && wait.elapsed() < 2000)
        QTest::qWait(5);
    ASSERT_EQ(fadeOf(0), 200);
    Leave();
    QElapsedTimer fade;
    // The clock starts after the pointer has left. Fading takes 200 ms, less up to 50 ms that the
    // first pass may bring along, so at least 150 remain; the limit of 140 allows a little more.
    // The upper limit of 3000 only ends a hung test.
    fade.start();
    while (fadeOf(0) > 0 && fade.elapsed() < 3000)
        QTest::qWait(5);
    EXPECT_EQ(fadeOf(0), 0);
    // 200 counted down by real milliseconds; the first pass may include up to 50 ms from before.
    EXPECT_GE(fade.elapsed(), 140);
    EXPECT_EQ(fadeOf(1), 0);
}

// Each destroyed row notes whether the thread was still running at that moment. The vector is
// declared outside the loop and so outlives each list that writes to it.
TEST(DynamicListBoxLifetime, FadeThreadIsJoinedBeforeAnyRowIsDeleted)
{
    RecordingHighlight highlight;
    RecordingHandler handler;
    std::vector<bool> runningAtDelete;
    for (int list = 0; list < 5; ++list) {
        auto box = std::make_unique<TestList>(nullptr, QRect(0, 0, 160, 202), highlight, handler);
        for (int id = 0; id < 12; ++id) {
            auto* row = new TestRow(id, kClick, kDblClick);
            // The row is set up before LoadItem hands it to the list, while the fade thread cannot
            // reach it yet. Hovered rows with a fade below 200 give that thread work to do.
            row->m_pThread = &box->m_cFadeThread;
            row->m_pThreadRunningAtDelete = &runningAtDelete;
            row->m_bHovered = true;
            row->m_nHighlightFade = 100 + id;
            box->LoadItem(row);
        }
        // The waits of 0, 20, 40, 60 and 80 ms let the destruction fall at different moments of
        // the thread's work, including right after the start.
        QTest::qWait(list * 20);
        box.reset();
    }
    // Five lists of twelve rows give 60 entries. Without this count the loop below would also pass
    // if rows were never deleted.
    ASSERT_EQ(runningAtDelete.size(), 60u);
    for (bool running : runningAtDelete)
        EXPECT_FALSE(running);
}

} // namespace
