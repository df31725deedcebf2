/*
 * Draws a scrolling list of 25-pixel rows and turns mouse input into selection, scrolling and
 * reorder requests. The rows form a doubly linked list from m_pTopItem to m_pBottomItem and carry
 * their y in list coordinates; m_nTopRow, counted in whole rows, maps those to the widget.
 * AddItem, RemoveItem and SwapWithBelow keep links and y values in step. Input handlers change
 * state and call update, and paintEvent draws from that state. The recursive mutex in
 * m_cFadeThread guards the rows against the fade thread and lets locked methods call one another.
 */
#include "kit/CDynamicListBox.h"

#include "kit/IDynamicListHandler.h"
#include "kit/INodeHighlight.h"
#include "kit/Kit3Resources.h"
#include "kit/ZarimPointer.h"
#include "kit/ZarimText.h"

#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <mutex>

QRect CDynamicListBox::sm_cScrollArrow[2];

namespace {

// AddItem stamps this height on each row, and the scroll, hit test and paint arithmetic multiplies
// by it, so rows cannot differ in height.
constexpr int kRowHeight = 25;
constexpr unsigned kScrollDownEvent = 33;
constexpr unsigned kScrollUpEvent = 512;

// Whether a lies strictly between low and high, compared as unsigned like the row tests.
bool StrictlyInside(int64_t value, int64_t low, int64_t high)
{
    // Both ends are excluded: with low 25 and high 50, values 26 to 49 pass. A negative value
    // wraps to a huge one and fails the upper test, so a point above the list hits nothing.
    return static_cast<uint32_t>(low) < static_cast<uint32_t>(value) &&
           static_cast<uint32_t>(value) < static_cast<uint32_t>(high);
}

// Whether the adjusted point lies strictly inside an arrow's 9 x 9 box.
bool InsideArrowBox(const CDynamicListBoxItem& box, int px, int py)
{
    // Strict on both sides, so an arrow's m_nX and m_nY sit one pixel left of and above its first
    // sensitive pixel.
    return box.m_nX < px && px < box.m_nX + box.m_nWidth && box.m_nY < py &&
           py < box.m_nY + box.m_nHeight;
}

} // namespace

// The visible row count covers whole rows only. QRect::bottom() is top + height - 1, so the
// expression is (height - 2) / 25: a height of 252 gives 10 rows, 251 gives 9. resizeEvent repeats
// the same formula.
CDynamicListBox::CDynamicListBox(QWidget* parent, const QRect& rect, INodeHighlight& highlight,
                                 IDynamicListHandler& handler)
    : QWidget(parent)
    , m_pCurrentItem(nullptr)
    , m_pParent(parent)
    , m_rcList(rect)
    , m_pBackBuffer(nullptr)
    , m_cFadeThread(this)
    , m_pBottomItem(nullptr)
    , m_pTopItem(nullptr)
    , m_nItemCount(0)
    , m_pNodeHighlight(&highlight)
    , m_pListHandler(&handler)
    , m_nRowHeight(kRowHeight)
    , m_nVisibleRows(static_cast<unsigned>(std::max(0, (rect.bottom() - 1 - rect.top()) / kRowHeight)))
    , m_pScrollDownItem(nullptr)
    , m_pScrollUpItem(nullptr)
    , m_bDraggingThumb(false)
    , m_nThumbDragStartY(0)
    , m_fPixelsPerRowUp(0.0f)
    , m_fPixelsPerRowDown(0.0f)
    , m_nThumbDragRows(0)
    , m_bShowingScrollBars(false)
    , m_bAllowDrag(true)
    , m_bMousePressed(false)
    , m_pDraggedItem(nullptr)
    , m_pDropTargetItem(nullptr)
    , m_nTopRow(0)
    , m_bShowSelection(true)
{
    RegisterKit3Resources();
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_MouseTracking);
    move(rect.topLeft());
    resize(rect.right() - rect.left() + 1, rect.bottom() - rect.top() + 1);
    m_pBackBuffer = new QPixmap(size());
    m_pixGraphics.load(":/res/ListGraphics.bmp");

    const int w = width();
    const int h = height();
    // The two arrows are hit boxes that never join the row list, so DeleteAllItems does not reach
    // them and the destructor deletes them itself. At w - 11 the strict test starts at w - 10,
    // where paintEvent draws the arrow.
    m_pScrollDownItem = new CDynamicListBoxItem(nullptr, kScrollDownEvent, 0);
    m_pScrollDownItem->m_nX = w - 11;
    m_pScrollDownItem->m_nY = h - 12;
    m_pScrollUpItem = new CDynamicListBoxItem(nullptr, kScrollUpEvent, 0);
    m_pScrollUpItem->m_nX = w - 11;
    m_pScrollUpItem->m_nY = 1;
    for (CDynamicListBoxItem* arrow : {m_pScrollDownItem, m_pScrollUpItem}) {
        arrow->m_nWidth = 9;
        arrow->m_nHeight = 9;
    }
    // Source rectangles inside m_pixGraphics: index 0 is drawn at the bottom of the scroll bar,
    // index 1 at the top.
    sm_cScrollArrow[0] = QRect(54, 0, 9, 9);
    sm_cScrollArrow[1] = QRect(63, 0, 9, 9);

    // Queued, so that update runs in the widget's own thread; Qt widgets must not be touched from
    // another one.
    connect(&m_cFadeThread, &DynamicListBoxThread::signalUpdate, this,
            QOverload<>::of(&QWidget::update), Qt::QueuedConnection);
    // Started last, when the members and the connection it relies on are in place.
    m_cFadeThread.start(QThread::InheritPriority);
}

CDynamicListBox::~CDynamicListBox()
{
    // The fade thread reads the rows: it is stopped and joined before any row goes away.
    m_cFadeThread.Stop();
    m_cFadeThread.wait();
    DeleteAllItems();
    delete m_pBackBuffer;
    m_pBackBuffer = nullptr;
    delete m_pScrollDownItem;
    delete m_pScrollUpItem;
}

// Ends a row drag and a thumb drag alike, discarding thumb travel that mouseReleaseEvent has not
// yet added to m_nTopRow. Methods that alter the rows call it first so that no drag pointer
// outlives its row. The caller holds the list mutex.
void CDynamicListBox::ResetDraggedItem()
{
    if (m_pDraggedItem)
        m_pDraggedItem->m_bDragging = false;
    m_pDraggedItem = nullptr;
    m_pDropTargetItem = nullptr;
    m_bDraggingThumb = false;
    m_nThumbDragStartY = 0;
    m_fPixelsPerRowUp = 0.0f;
    m_fPixelsPerRowDown = 0.0f;
    m_nThumbDragRows = 0;
}

// Compares pointers without reading through item, so it can also answer for a pointer that is no
// longer in the list: the result is then -1. The caller holds the mutex.
int CDynamicListBox::IndexFromTop(const CDynamicListBoxItem* item) const
{
    int index = 0;
    for (CDynamicListBoxItem* row = m_pTopItem; row; row = row->m_pBelow, ++index) {
        if (row == item)
            return index;
    }
    return -1;
}

void CDynamicListBox::SetRowWidths(int width)
{
    for (CDynamicListBoxItem* row = m_pBottomItem; row; row = row->m_pAbove)
        row->m_nWidth = width;
}

// Raises both overloads, the one without a point first, so a listener connected to either hears
// the click. The callers still hold the list mutex; since it is recursive, a slot running in the
// same thread can call back into the list.
void CDynamicListBox::RaiseClick(unsigned event, int modifiers, QPoint point)
{
    emit itemListBoxEventRaised(static_cast<int>(event), modifiers);
    emit itemListBoxEventRaised(static_cast<int>(event), modifiers, point);
}

// Inserts above before, or above the top row when before is null; in an empty list before is
// ignored. A non-null before must be a row of this list. From here on the list owns item and
// deletes it in RemoveItem or DeleteAllItems.
bool CDynamicListBox::AddItem(CDynamicListBoxItem* item, bool select, CDynamicListBoxItem* before)
{
    if (!item)
        return false;
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    ResetDraggedItem();
    item->m_pAbove = nullptr;
    item->m_pBelow = nullptr;
    if (!m_pTopItem) {
        m_pTopItem = item;
        m_pBottomItem = item;
        item->m_nY = 0;
    } else {
        CDynamicListBoxItem* place = before ? before : m_pTopItem;
        item->m_nY = place->m_nY;
        // The new row takes over the y of place, and place with all rows under it moves down. With
        // rows at 0, 25 and 50, inserting before the second puts the new one at 25 and the others
        // at 50 and 75.
        for (CDynamicListBoxItem* row = place; row; row = row->m_pBelow)
            row->m_nY += kRowHeight;
        item->m_pAbove = place->m_pAbove;
        item->m_pBelow = place;
        if (place->m_pAbove)
            place->m_pAbove->m_pBelow = item;
        else
            m_pTopItem = item;
        place->m_pAbove = item;
    }
    item->m_nX = 0;
    item->m_nHeight = kRowHeight;
    item->m_nWidth = width();
    ++m_nItemCount;
    if (select) {
        m_pCurrentItem = item;
        emit itemListBoxEventRaised(static_cast<int>(item->m_nClickMsg), 0);
    }
    // Must come before HandleNeedingScrollbars. If the bar is already showing, only the new row
    // needs narrowing; if this row is the one that makes the bar appear, that call narrows all
    // rows, this one included.
    if (m_bShowingScrollBars)
        item->m_nWidth -= 10;
    HandleNeedingScrollbars();
    if (select)
        MakeCurrentItemVisible();
    item->RefreshVisualState();
    update();
    return true;
}

bool CDynamicListBox::AppendItem(CDynamicListBoxItem* item, bool select)
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    CDynamicListBoxItem* bottom = m_pBottomItem;
    // Above the bottom row (through AddItem, which subclasses extend), then one row down.
    if (!AddItem(item, select, bottom))
        return false;
    // Appending C to A, B gives A, C, B after AddItem and A, B, C after the swap. In a list that
    // was empty the row has nothing below it and the swap does nothing.
    SwapWithBelow(item);
    // AddItem made the row visible at its place above the old bottom row; the swap has since moved
    // it one further down.
    if (select)
        MakeCurrentItemVisible();
    update();
    return true;
}

// Goes in above the current top row, so rows loaded one after another end up with the last one on
// top.
void CDynamicListBox::LoadItem(CDynamicListBoxItem* item)
{
    AddItem(item, false, nullptr);
}

// Unlinks and deletes the row. If it was the current one, nothing is selected afterwards and no
// event is raised. m_nTopRow may be left too large for the shorter list; paintEvent pulls it back.
bool CDynamicListBox::RemoveItem(CDynamicListBoxItem* item)
{
    if (!item)
        return false;
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    // A row of another list (or one already gone) would corrupt the links.
    if (IndexFromTop(item) < 0)
        return false;
    ResetDraggedItem();
    for (CDynamicListBoxItem* row = item->m_pBelow; row; row = row->m_pBelow)
        row->m_nY -= item->m_nHeight;
    if (item->m_pAbove)
        item->m_pAbove->m_pBelow = item->m_pBelow;
    else
        m_pTopItem = item->m_pBelow;
    if (item->m_pBelow)
        item->m_pBelow->m_pAbove = item->m_pAbove;
    else
        m_pBottomItem = item->m_pAbove;
    if (m_pCurrentItem == item)
        m_pCurrentItem = nullptr;
    delete item;
    --m_nItemCount;
    HandleNeedingScrollbars();
    update();
    return true;
}

// Searches from the bottom up and removes a single match. It has to return at once, because
// RemoveItem deletes the row the loop would step from.
bool CDynamicListBox::RemoveItemViaItemData(void* itemData)
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    for (CDynamicListBoxItem* row = m_pBottomItem; row; row = row->m_pAbove) {
        if (row->m_pItemData == itemData)
            return RemoveItem(row);
    }
    return false;
}

void CDynamicListBox::DeleteAllItems()
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    // The drag ends first: it touches the dragged row.
    ResetDraggedItem();
    CDynamicListBoxItem* row = m_pTopItem;
    while (row) {
        // Read before the delete, as the link lives in the row itself.
        CDynamicListBoxItem* below = row->m_pBelow;
        delete row;
        row = below;
    }
    m_pCurrentItem = nullptr;
    m_pTopItem = nullptr;
    m_pBottomItem = nullptr;
    m_nItemCount = 0;
    m_nTopRow = 0;
    // With a count of zero this switches the scroll bar state off, so rows added later start at
    // full width.
    HandleNeedingScrollbars();
}

// The one primitive for reordering: it relinks the pair and its outer neighbours, and moves the
// list ends when the pair touches them. The bottom row is left alone. The caller holds the mutex
// and handles selection and repainting.
void CDynamicListBox::SwapWithBelow(CDynamicListBoxItem* upper)
{
    CDynamicListBoxItem* lower = upper->m_pBelow;
    if (!lower)
        return;
    CDynamicListBoxItem* above = upper->m_pAbove;
    CDynamicListBoxItem* below = lower->m_pBelow;
    if (above)
        above->m_pBelow = lower;
    else
        m_pTopItem = lower;
    if (below)
        below->m_pAbove = upper;
    else
        m_pBottomItem = upper;
    lower->m_pAbove = above;
    lower->m_pBelow = upper;
    upper->m_pAbove = lower;
    upper->m_pBelow = below;
    // Trading y values is enough because both rows are equally high: 25 and 50 become 50 and 25,
    // and no other row moves.
    std::swap(upper->m_nY, lower->m_nY);
}

void CDynamicListBox::SwapItems(unsigned id1, unsigned id2)
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    ResetDraggedItem();
    auto matches = [id1, id2](const CDynamicListBoxItem* row) {
        return row->MatchItemViaId(static_cast<int>(id1)) ||
               row->MatchItemViaId(static_cast<int>(id2));
    };
    // The search runs upwards, so first is the lower of the two matches and second the upper one,
    // whichever id each belongs to.
    CDynamicListBoxItem* first = m_pBottomItem;
    while (first && !matches(first))
        first = first->m_pAbove;
    CDynamicListBoxItem* second = first ? first->m_pAbove : nullptr;
    while (second && !matches(second))
        second = second->m_pAbove;
    if (first && second) {
        // Trades the upper match with the row directly under it, which is the lower match when the
        // two are neighbours.
        SwapWithBelow(second);
        // The row matching id1 becomes the current one, wherever it now stands.
        m_pCurrentItem = first->MatchItemViaId(static_cast<int>(id1)) ? first : second;
        if (m_pCurrentItem->m_nClickMsg != 0)
            emit itemListBoxEventRaised(static_cast<int>(m_pCurrentItem->m_nClickMsg), 0);
    }
    update();
}

// An id of -1 clears the selection and succeeds without raising an event. Otherwise the lowest
// matching row is selected and its click message raised, even when that is 0.
bool CDynamicListBox::ForceSelection(int id)
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    ResetDraggedItem();
    bool answer = false;
    if (id == -1) {
        m_pCurrentItem = nullptr;
        answer = true;
    } else {
        for (CDynamicListBoxItem* row = m_pBottomItem; row; row = row->m_pAbove) {
            // The current row is passed over, so asking for the one already selected raises
            // nothing and returns false unless another row matches too.
            if (row != m_pCurrentItem && row->MatchItemViaId(id)) {
                m_pCurrentItem = row;
                emit itemListBoxEventRaised(static_cast<int>(row->m_nClickMsg), 0);
                answer = true;
                break;
            }
        }
    }
    update();
    return answer;
}

void CDynamicListBox::SelectItemBelow()
{
    SelectNeighbour(true);
}

void CDynamicListBox::SelectItemAbove()
{
    SelectNeighbour(false);
}

// With nothing selected, going down starts at the top row and going up at the bottom row. At the
// end of the list the selection stays put and no event is raised.
void CDynamicListBox::SelectNeighbour(bool below)
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    if (!m_pTopItem)
        return;
    ResetDraggedItem();
    CDynamicListBoxItem* next = m_pCurrentItem
                                    ? (below ? m_pCurrentItem->m_pBelow : m_pCurrentItem->m_pAbove)
                                    : (below ? m_pTopItem : m_pBottomItem);
    if (!next)
        return;
    m_pCurrentItem = next;
    if (next->m_nClickMsg != 0)
        emit itemListBoxEventRaised(static_cast<int>(next->m_nClickMsg), 0);
    update();
}

bool CDynamicListBox::MoveCurrentItemDown()
{
    return MoveCurrentItem(true);
}

bool CDynamicListBox::MoveCurrentItemUp()
{
    return MoveCurrentItem(false);
}

bool CDynamicListBox::MoveCurrentItem(bool down)
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    if (!m_pCurrentItem || !(down ? m_pCurrentItem->m_pBelow : m_pCurrentItem->m_pAbove))
        return false;
    ResetDraggedItem();
    // Moving up is the row above trading places with the row below it, so one swap serves both
    // directions.
    SwapWithBelow(down ? m_pCurrentItem : m_pCurrentItem->m_pAbove);
    MakeCurrentItemVisible();
    if (m_pCurrentItem->m_nClickMsg != 0)
        emit itemListBoxEventRaised(static_cast<int>(m_pCurrentItem->m_nClickMsg), 0);
    update();
    return true;
}

bool CDynamicListBox::CanCurrentItemBeMovedUp()
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    return m_pCurrentItem && m_pCurrentItem->m_pAbove;
}

bool CDynamicListBox::CanCurrentItemBeMovedDown()
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    return m_pCurrentItem && m_pCurrentItem->m_pBelow;
}

// Scrolls by the least amount that shows the current row. With 10 visible rows and m_nTopRow at 0,
// row 12 gives a top row of 3, showing rows 3 to 12; going back to row 1 then gives 1.
void CDynamicListBox::MakeCurrentItemVisible()
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    if (!m_pTopItem || !m_pCurrentItem)
        return;
    const int r = IndexFromTop(m_pCurrentItem);
    if (r < 0)
        return;
    const int visible = static_cast<int>(m_nVisibleRows);
    if (m_nItemCount <= m_nVisibleRows) {
        m_nTopRow = 0;
    } else {
        while (m_nTopRow > r)
            --m_nTopRow;
        while (m_nTopRow + visible <= r)
            ++m_nTopRow;
    }
    update();
}

void CDynamicListBox::ScrollUp()
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    if (m_nTopRow > 0)
        --m_nTopRow;
    update();
}

void CDynamicListBox::ScrollDown()
{
    if (m_nItemCount <= m_nVisibleRows)
        return;
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    // Stops once the last row is in view: 12 rows with 10 visible allow a top row of at most 2.
    if (static_cast<unsigned>(m_nTopRow) + m_nVisibleRows < m_nItemCount)
        ++m_nTopRow;
    update();
}

// Widths change by 10 only when the bar appears or disappears. m_bShowingScrollBars records which
// width the rows have, so repeated calls do not shrink or grow them further.
void CDynamicListBox::HandleNeedingScrollbars()
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    if (m_nItemCount > m_nVisibleRows && !m_bShowingScrollBars) {
        for (CDynamicListBoxItem* row = m_pBottomItem; row; row = row->m_pAbove)
            row->m_nWidth -= 10;
        m_bShowingScrollBars = true;
    } else if (m_nItemCount <= m_nVisibleRows && m_bShowingScrollBars) {
        for (CDynamicListBoxItem* row = m_pBottomItem; row; row = row->m_pAbove)
            row->m_nWidth += 10;
        m_bShowingScrollBars = false;
    }
}

// A hit test, not the selection: it returns the row under point, or null. point is in list
// coordinates, so callers add kRowHeight * m_nTopRow to the widget y. With a top row of 4, a y of
// 30 becomes 130 and finds the row at 125; exactly 125 lies on the border and finds none.
CDynamicListBoxItem* CDynamicListBox::GetCurrentItem(QPoint point)
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    for (CDynamicListBoxItem* row = m_pBottomItem; row; row = row->m_pAbove) {
        if (StrictlyInside(point.x(), row->m_nX, int64_t(row->m_nX) + row->m_nWidth) &&
            StrictlyInside(point.y(), row->m_nY, int64_t(row->m_nY) + row->m_nHeight))
            return row;
    }
    return nullptr;
}

void CDynamicListBox::RefreshVisualState()
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    for (CDynamicListBoxItem* row = m_pBottomItem; row; row = row->m_pAbove)
        row->RefreshVisualState();
}

// Refreshes only the lowest matching row; -1 stands for no row and is ignored.
void CDynamicListBox::RefreshVisualState(int id)
{
    if (id == -1)
        return;
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    for (CDynamicListBoxItem* row = m_pBottomItem; row; row = row->m_pAbove) {
        if (row->MatchItemViaId(id)) {
            row->RefreshVisualState();
            return;
        }
    }
}

void CDynamicListBox::ResetRenderStates()
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    for (CDynamicListBoxItem* row = m_pBottomItem; row; row = row->m_pAbove)
        row->ResetCheckStates();
}

bool CDynamicListBox::ShowingScrollBars() const
{
    return m_bShowingScrollBars;
}

int CDynamicListBox::GetMinimumHeight() const
{
    return 77;
}

// Computes the thumb in track pixels: m_nL is the usable length, m_nA the offset from the track's
// top and m_nB the thumb's length. Rows of an unfinished thumb drag count as scrolled, so the
// thumb follows the mouse.
CDynamicListBox::CThumb CDynamicListBox::ThumbGeometry() const
{
    const int h = height();
    const int s = m_nTopRow + m_nThumbDragRows;
    const int l = h - 23;
    // Taking the larger value keeps m_nA + m_nB within m_nL at the far end. For height 252 and 20
    // rows, m_nL is 229; scrolled by 10, the total is 502 rather than 500, and 114 + 114 still
    // fits.
    const float total =
        std::max(static_cast<float>(kRowHeight * s + h), static_cast<float>(kRowHeight * m_nItemCount));
    CThumb thumb;
    thumb.m_nL = l;
    thumb.m_nA = static_cast<int>(static_cast<float>(kRowHeight * s) / total * static_cast<float>(l));
    thumb.m_nB = static_cast<int>(static_cast<float>(h) / total * static_cast<float>(l));
    return thumb;
}

// Painting and hit testing both take their rectangles from here, so what is drawn is what reacts.
// The thumb spans m_nB pixels: with an offset of 0 and a length of 115 it runs from 11 to 125.
int CDynamicListBox::GetScrollBarRects(QRect& column, QRect& track, QRect& thumb)
{
    const int w = width();
    const int h = height();
    const CThumb geometry = ThumbGeometry();
    column = QRect(QPoint(w - 10, 0), QPoint(w - 1, h - 1));
    track = QRect(QPoint(w - 10, 11), QPoint(w - 2, h - 12));
    thumb = QRect(QPoint(w - 10, 11 + geometry.m_nA), QPoint(w - 2, 10 + geometry.m_nA + geometry.m_nB));
    return thumb.bottom();
}

// A hovered row is held at 200 and counts as changed on each call; once the mouse has left, it
// loses elapsedMs per call down to 0. At 40 a step it is gone after five calls. The result says
// whether a repaint is due.
bool CDynamicListBox::StepHighlightFade(int elapsedMs)
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    bool changed = false;
    for (CDynamicListBoxItem* row = m_pBottomItem; row; row = row->m_pAbove) {
        if (row->m_bHovered) {
            row->m_nHighlightFade = 200;
            changed = true;
        } else if (row->m_nHighlightFade > 0) {
            row->m_nHighlightFade = std::max(0, row->m_nHighlightFade - elapsedMs);
            changed = true;
        }
    }
    return changed;
}

// Tests the arrows first, then the thumb, then the rest of the track, and the first hit wins.
// Because the track contains the thumb, the thumb must be tested before it.
void CDynamicListBox::HandleScrollBarPress(int px, int py)
{
    if (!m_bShowingScrollBars)
        return;
    if (InsideArrowBox(*m_pScrollDownItem, px, py)) {
        ScrollDown();
        return;
    }
    if (InsideArrowBox(*m_pScrollUpItem, px, py)) {
        ScrollUp();
        return;
    }
    QRect column, track, thumb;
    GetScrollBarRects(column, track, thumb);
    if (thumb.contains(px, py)) {
        const CThumb geometry = ThumbGeometry();
        m_bDraggingThumb = true;
        m_nThumbDragStartY = py;
        // Pixels of thumb travel per row, separately for each direction. With height 252, 20 rows,
        // 10 visible and a top row of 5, the thumb sits at 57 with length 115, giving 57 / 5 =
        // 11.4 both ways. Zero means there are no rows to scroll to on that side.
        m_fPixelsPerRowUp =
            m_nTopRow == 0 ? 0.0f : static_cast<float>(geometry.m_nA) / static_cast<float>(m_nTopRow);
        const int rowsBelow =
            static_cast<int>(m_nItemCount) - m_nTopRow - static_cast<int>(m_nVisibleRows);
        m_fPixelsPerRowDown =
            rowsBelow == 0 ? 0.0f
                           : static_cast<float>(geometry.m_nL - geometry.m_nA - geometry.m_nB) /
                                 static_cast<float>(rowsBelow);
        return;
    }
    if (track.contains(px, py)) {
        const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
        // A press beside the thumb moves three rows. Downwards it moves fewer when fewer than
        // three rows fit, and a top row past the end is brought back by paintEvent.
        if (py < thumb.top())
            m_nTopRow = std::max(m_nTopRow - 3, 0);
        else
            m_nTopRow = std::min(m_nTopRow + 3, m_nTopRow + static_cast<int>(m_nVisibleRows));
    }
}

void CDynamicListBox::mousePressEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    const QPoint adjusted = ZarimAdjustedPosition(event->localPos());
    const int px = adjusted.x();
    const int py = adjusted.y();
    const int modifiers = static_cast<int>(event->modifiers());
    // Position inside the row. Scrolling goes by whole rows, so the remainder is enough: a y of 57
    // is 7 pixels into the third visible row.
    QPoint rowPoint(px, py % kRowHeight);
    CDynamicListBoxItem* row = GetCurrentItem(QPoint(px, kRowHeight * m_nTopRow + py));
    if (row && button == Qt::RightButton) {
        m_pCurrentItem = row;
        emit itemListBoxEventRaised(static_cast<int>(row->m_nRightClickMsg), modifiers);
    } else if (row) {
        m_pCurrentItem = row;
        const unsigned click = row->GetClickMsg(rowPoint);
        if (click != 0) {
            // A part of the row may answer with its own message. The row's general click is then
            // raised first, so listeners learn of the row before the part. A message of 0 raises
            // nothing.
            if (click != row->m_nClickMsg)
                RaiseClick(row->m_nClickMsg, modifiers, rowPoint);
            RaiseClick(click, modifiers, rowPoint);
        }
        // Only marks the row as a candidate. m_bDragging is set by the first mouse move, so a
        // press and release without movement drops nothing.
        if (m_bAllowDrag && row->CanDragFromThisLocation(rowPoint)) {
            m_pDraggedItem = row;
            m_bMousePressed = true;
        }
    }
    // While the bar shows, rows end where its column begins, so one press cannot hit both a row
    // and the bar.
    HandleScrollBarPress(px, py);
    update();
}

void CDynamicListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    const QPoint adjusted = ZarimAdjustedPosition(event->localPos());
    const int px = adjusted.x();
    const int py = adjusted.y();
    QPoint rowPoint(px, py % kRowHeight);
    CDynamicListBoxItem* row = GetCurrentItem(QPoint(px, kRowHeight * m_nTopRow + py));
    if (row) {
        m_pCurrentItem = row;
        const unsigned dblClick = row->GetDblClickMsg(rowPoint);
        if (dblClick != 0)
            RaiseClick(dblClick, static_cast<int>(event->modifiers()), rowPoint);
    }
    // Qt delivers the second press of a quick pair as a double click, so without this call fast
    // clicks on an arrow would lose every other step.
    HandleScrollBarPress(px, py);
}

// Without a thumb drag it updates hover, node highlight and drop target for the rows; during one
// it only works out how many rows the thumb has travelled.
void CDynamicListBox::mouseMoveEvent(QMouseEvent* event)
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    const int x = qRound(event->localPos().x());
    const int y = qRound(event->localPos().y());
    m_ptMouse = QPoint(x, y);
    bool repaint = false;
    if (!m_bDraggingThumb) {
        const int64_t listY = int64_t(kRowHeight) * m_nTopRow + y;
        for (CDynamicListBoxItem* row = m_pBottomItem; row; row = row->m_pAbove) {
            if (!StrictlyInside(listY, row->m_nY, int64_t(row->m_nY) + row->m_nHeight)) {
                if (row->m_bHovered)
                    repaint = true;
                row->m_bHovered = false;
                m_pNodeHighlight->StopHighlightNode(row->m_pItemData);
                continue;
            }
            const bool overRow = x <= row->m_nWidth;
            row->m_bHovered = overRow;
            // The row's top left corner relative to the mouse. It stops changing once a row has
            // been pressed, which preserves the spot where the row was grabbed.
            if (!m_pDraggedItem)
                m_ptDragOffset = QPoint(row->m_nX - x, row->m_nY - y - kRowHeight * m_nTopRow);
            // Set even when x is beyond the row's width, and kept while the mouse is on a border
            // between two rows, where no row matches.
            m_pDropTargetItem = row;
            if (overRow)
                m_pNodeHighlight->StartHighlightNode(row->m_pItemData);
            else
                m_pNodeHighlight->StopHighlightNode(row->m_pItemData);
            // 1 means drop above this row, 2 below it. For a row at 50 the half is 12 pixels, so
            // 51 to 61 give 1 and 62 to 74 give 2.
            row->m_eDropPosition = listY < row->m_nY + row->m_nHeight / 2 ? 1 : 2;
            repaint = true;
        }
        if (m_pDraggedItem) {
            m_pDraggedItem->m_bDragging = true;
            repaint = true;
        }
    }
    if (m_bDraggingThumb) {
        // Uses the same adjusted position as the press that stored m_nThumbDragStartY, so the
        // difference is pure travel. At 11.4 pixels per row, 30 pixels down make 2 rows.
        const int d = ZarimAdjustedPosition(event->localPos()).y() - m_nThumbDragStartY;
        if (d < 0 && m_fPixelsPerRowUp >= 1.0f)
            m_nThumbDragRows = static_cast<int>(static_cast<float>(d) / m_fPixelsPerRowUp);
        else if (d > 0 && m_fPixelsPerRowDown >= 1.0f)
            m_nThumbDragRows = static_cast<int>(static_cast<float>(d) / m_fPixelsPerRowDown);
        // Keeps the previewed top row within the list: 20 rows, 10 visible and a top row of 5
        // allow -5 to 5. m_nTopRow itself stays unchanged until the button is released.
        const int lowest = -m_nTopRow;
        const int highest = std::max(
            lowest, static_cast<int>(m_nItemCount) - static_cast<int>(m_nVisibleRows) - m_nTopRow);
        m_nThumbDragRows = std::clamp(m_nThumbDragRows, lowest, highest);
        update();
    } else if (repaint) {
        update();
    }
}

// Turns the drop into single-step requests to the handler, which acts on the current selection; a
// dragged row that is no longer the current one is therefore not moved.
void CDynamicListBox::DropDraggedItem()
{
    CDynamicListBoxItem* dragged = m_pDraggedItem;
    CDynamicListBoxItem* target = m_pDropTargetItem;
    if (!target || target == dragged || dragged != m_pCurrentItem)
        return;
    const int from = IndexFromTop(dragged);
    const int to = IndexFromTop(target);
    if (from < 0 || to < 0)
        return;
    int calls = 0;
    IDynamicListHandler::eDirection direction = IDynamicListHandler::eUp;
    // Dragging row 5 onto row 2 asks for 3 steps up for its upper half and 2 for its lower half.
    // Dragging row 2 onto row 5 asks for 2 or 3 steps down in the same way. Dropping on the near
    // half of a neighbour asks for none.
    if (to < from) {
        const int n = from - to;
        calls = target->m_eDropPosition == 2 ? n - 1 : n;
    } else {
        const int n = to - from;
        calls = target->m_eDropPosition == 1 ? n - 1 : n;
        direction = IDynamicListHandler::eDown;
    }
    // The handler may move or rebuild the rows: neither row is touched after the first call.
    for (int i = 0; i < calls; ++i)
        m_pListHandler->MoveCurrentlySelectedItem(direction);
    update();
}

void CDynamicListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    m_bMousePressed = false;
    // The order matters: the drop needs the drag pointers and the next line the thumb travel, and
    // ResetDraggedItem clears both.
    if (m_pDraggedItem && m_pDraggedItem->m_bDragging)
        DropDraggedItem();
    m_nTopRow += m_nThumbDragRows;
    ResetDraggedItem();
    update();
}

void CDynamicListBox::wheelEvent(QWheelEvent* event)
{
    // Qt reports 120 per notch of an ordinary wheel, positive away from the user: 240 scrolls up
    // two rows, -120 down one. Only one of the two loops runs.
    const int n = event->angleDelta().y() / 120;
    for (int i = 0; i < n; ++i)
        ScrollUp();
    for (int i = 0; i < -n; ++i)
        ScrollDown();
}

// Leaving the widget cancels a drag in progress: a row is not dropped, and thumb travel is
// discarded instead of being added to m_nTopRow.
void CDynamicListBox::leaveEvent(QEvent*)
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    for (CDynamicListBoxItem* row = m_pBottomItem; row; row = row->m_pAbove) {
        row->m_bHovered = false;
        m_pNodeHighlight->StopHighlightNode(row->m_pItemData);
    }
    ResetDraggedItem();
    update();
}

// Asks the row under the mouse for its text at that spot. With no row or an empty text, the event
// goes on to QWidget.
bool CDynamicListBox::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint pos = help->pos();
        CDynamicListBoxItem* row = GetCurrentItem(QPoint(pos.x(), kRowHeight * m_nTopRow + pos.y()));
        if (row) {
            QPoint rowPoint(pos.x(), pos.y() % kRowHeight);
            const std::string text = row->GetTooltip(rowPoint);
            if (!text.empty()) {
                QToolTip::showText(help->globalPos(), ZarimText(text.c_str()), this);
                return true;
            }
        }
    }
    return QWidget::event(event);
}

// rect is the row's resting place in the list; the mouse position and the grab offset go along
// with it, and their sum is where the row's top left corner would be if it followed the mouse.
void CDynamicListBox::DrawDraggedItem(QPainter& painter, int yOffset)
{
    if (!m_pDraggedItem || !m_pDraggedItem->m_bDragging)
        return;
    const CDynamicListBoxItem& row = *m_pDraggedItem;
    const int screenY = row.m_nY + yOffset;
    const QRect rect(QPoint(row.m_nX + 2, screenY - 2),
                     QPoint(row.m_nX + row.m_nWidth - 1, screenY + row.m_nHeight - 4));
    row.RenderItemDragged(painter, rect, m_ptMouse, m_ptDragOffset);
}

void CDynamicListBox::paintEvent(QPaintEvent*)
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    const int w = width();
    const int h = height();
    if (!m_pBackBuffer || m_pBackBuffer->size() != size()) {
        delete m_pBackBuffer;
        m_pBackBuffer = new QPixmap(size());
    }
    const int sb = m_bShowingScrollBars ? -10 : 0;
    {
        // Lives in its own block so that painting on the buffer has ended before the buffer is
        // copied to the widget.
        QPainter painter(m_pBackBuffer);
        painter.fillRect(QRect(0, 0, w + sb, h), QColor(30, 30, 30));

        // Removing rows, enlarging the widget or paging past the end can leave blank space below
        // the last row. With 12 rows, 10 visible and a top row of 5, this steps back to 2.
        while (static_cast<int>(m_nItemCount) - m_nTopRow < static_cast<int>(m_nVisibleRows) &&
               m_nTopRow > 0)
            --m_nTopRow;

        const int s = m_nTopRow + m_nThumbDragRows;
        const int yOffset = 2 - kRowHeight * s;
        // One row more than fits whole, so a partly visible row at the bottom is drawn too. With
        // 10 visible rows the limit is 275, and the eleventh row at 252 still passes.
        const int limit = kRowHeight * static_cast<int>(m_nVisibleRows) + kRowHeight;
        for (CDynamicListBoxItem* row = m_pTopItem; row; row = row->m_pBelow) {
            const int screenY = row->m_nY + yOffset;
            if (screenY <= 0 || screenY >= limit)
                continue;
            // Covers 23 of the row's 25 pixels in height, leaving the rest for the grid lines
            // drawn at the end.
            const QRect rect(QPoint(row->m_nX + 2, screenY),
                             QPoint(row->m_nX + row->m_nWidth - 3, screenY + row->m_nHeight - 3));
            if (row == m_pCurrentItem && m_bShowSelection)
                row->RenderItemSelected(painter, rect);
            else
                row->RenderItem(painter, rect);
        }

        if (m_bShowingScrollBars) {
            QRect column, track, thumb;
            GetScrollBarRects(column, track, thumb);
            painter.fillRect(column, QColor(20, 20, 20));
            painter.drawPixmap(QPoint(w - 10, 1), m_pixGraphics, sm_cScrollArrow[1]);
            painter.drawPixmap(QPoint(w - 10, h - 11), m_pixGraphics, sm_cScrollArrow[0]);
            painter.fillRect(track, QColor(51, 51, 51));
            painter.fillRect(thumb, QColor(100, 100, 100));
        }

        // The drop marker is a bar on the target's upper or lower edge, fading out at both ends.
        // It is painted after the rows so that they do not cover it.
        if (m_pDraggedItem && m_pDraggedItem->m_bDragging && m_pDropTargetItem) {
            const CDynamicListBoxItem& target = *m_pDropTargetItem;
            const int x = target.m_nX;
            int y = target.m_nY + yOffset;
            if (target.m_eDropPosition == 2)
                y += target.m_nHeight;
            QLinearGradient gradient(0, 0, target.m_nWidth - 2, 0);
            gradient.setColorAt(0.0, QColor(255, 255, 255, 0));
            gradient.setColorAt(0.075, QColor(255, 255, 255, 255));
            gradient.setColorAt(0.925, QColor(255, 255, 255, 255));
            gradient.setColorAt(1.0, QColor(255, 255, 255, 0));
            painter.setPen(Qt::NoPen);
            painter.setBrush(gradient);
            painter.drawRect(QRect(QPoint(x + 2, y - 3), QPoint(x + target.m_nWidth - 1, y)));
            painter.setBrush(Qt::NoBrush);
        }

        // Comes after the rows, scroll bar and marker, so the dragged row lies on top of them.
        DrawDraggedItem(painter, yOffset);

        painter.setPen(QPen(QColor(15, 15, 15), 2));
        painter.drawLine(w - 1 + sb, 0, w - 1 + sb, h);
        painter.drawLine(1, 0, 1, h);
        for (int y = 1; y < h; y += kRowHeight)
            painter.drawLine(1, y, w - 2 + sb, y);
        painter.drawLine(0, h - 1, w, h - 1);
    }
    QPainter widgetPainter(this);
    widgetPainter.drawPixmap(0, 0, *m_pBackBuffer);
}

void CDynamicListBox::resizeEvent(QResizeEvent*)
{
    delete m_pBackBuffer;
    m_pBackBuffer = new QPixmap(size());
    m_rcList.setRight(m_rcList.left() + width() - 1);
    m_rcList.setBottom(m_rcList.top() + height() - 1);
    m_nVisibleRows = static_cast<unsigned>(
        std::max(0, (m_rcList.bottom() - 1 - m_rcList.top()) / kRowHeight));
    // Updates the scroll bar flag from the new row count first, because the next line derives the
    // width from it. That line sets widths outright, replacing the step of 10 applied here.
    HandleNeedingScrollbars();
    SetRowWidths(width() - (m_bShowingScrollBars ? 10 : 0));
    m_pScrollDownItem->m_nX = width() - 11;
    m_pScrollDownItem->m_nY = height() - 12;
    m_pScrollUpItem->m_nX = width() - 11;
    m_pScrollUpItem->m_nY = 1;
}
