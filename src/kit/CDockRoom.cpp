#include "kit/CDockRoom.h"

#include <QDockWidget>
#include <QMainWindow>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace
{
int Start(const QRect& rect, Qt::Orientation direction)
{
    return direction == Qt::Horizontal ? rect.left() : rect.top();
}

int Extent(const QRect& rect, Qt::Orientation direction)
{
    return direction == Qt::Horizontal ? rect.width() : rect.height();
}

Qt::Orientation Across(Qt::Orientation direction)
{
    return direction == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
}

bool Overlap(const QRect& a, const QRect& b, Qt::Orientation direction)
{
    return Start(a, direction) < Start(b, direction) + Extent(b, direction) &&
           Start(b, direction) < Start(a, direction) + Extent(a, direction);
}

// Whether the dock shows docked in the window: a tab behind another is laid out outside it.
bool ShownDocked(QMainWindow& window, const QDockWidget& dock)
{
    return !dock.isFloating() && dock.isVisible() && window.rect().intersects(dock.geometry());
}

// The docks shown docked in the window's area.
std::vector<QDockWidget*> DockedIn(QMainWindow& window, Qt::DockWidgetArea area)
{
    std::vector<QDockWidget*> docks;
    for (QDockWidget* dock :
         window.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (ShownDocked(window, *dock) && window.dockWidgetArea(dock) == area)
            docks.push_back(dock);
    return docks;
}
} // namespace

void CDockRoom::Resize(QMainWindow& window, QDockWidget& dock, Qt::Orientation direction,
                       int extent)
{
    const Qt::DockWidgetArea area = window.dockWidgetArea(&dock);
    if (dock.isFloating() || area == Qt::NoDockWidgetArea)
        return;
    const QRect mine = dock.geometry();
    const std::pair<int, int> ownSpan(Start(mine, direction), Extent(mine, direction));
    const int growth = extent - ownSpan.second;
    if (growth == 0)
        return;
    // Docks in one span of this direction share a place between two splitters (a column, or a
    // row): they get one extent. The dock's own span takes the extent; the spans next to it in
    // this direction give or take the difference.
    std::map<std::pair<int, int>, std::vector<QDockWidget*>> spans;
    std::vector<std::pair<int, int>> beside;
    for (QDockWidget* other : DockedIn(window, area))
    {
        const QRect rect = other->geometry();
        const std::pair<int, int> span(Start(rect, direction), Extent(rect, direction));
        spans[span].push_back(other);
        if (span != ownSpan && Overlap(rect, mine, Across(direction)) &&
            std::find(beside.begin(), beside.end(), span) == beside.end())
            beside.push_back(span);
    }
    QList<QDockWidget*> docks;
    QList<int> extents;
    const auto give = [&](const std::pair<int, int>& span, int newExtent) {
        for (QDockWidget* member : spans[span])
        {
            docks << member;
            extents << newExtent;
        }
    };
    // Nearest first: the splitter next to the dock moves before those further away.
    std::sort(beside.begin(), beside.end(), [&](const auto& a, const auto& b) {
        return std::abs(a.first - ownSpan.first) < std::abs(b.first - ownSpan.first);
    });
    int given = 0;
    for (const auto& span : beside)
    {
        if (given == growth)
            break;
        // A shrinking dock gives its room to the nearest span beside it.
        const int change = growth < 0 ? growth - given
                                       : std::min(growth - given,
                                                  std::max(0, span.second - kUsableExtent));
        if (change != 0)
            give(span, span.second - change);
        given += change;
    }
    if (given == 0)
        return;
    give(ownSpan, ownSpan.second + given);
    window.resizeDocks(docks, extents, direction);
}

void CDockRoom::MakeUsable(QMainWindow& window)
{
    for (QDockWidget* dock :
         window.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
    {
        if (!ShownDocked(window, *dock))
            continue;
        for (const Qt::Orientation direction : {Qt::Horizontal, Qt::Vertical})
            if (Extent(dock->geometry(), direction) < kUsableExtent)
                Resize(window, *dock, direction, kUsableExtent);
    }
}
