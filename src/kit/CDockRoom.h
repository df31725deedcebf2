#pragma once

#include <Qt>

class QDockWidget;
class QMainWindow;

// Sizes docks of a main window across the splitters of their dock area: a dock given an extent
// takes the room from, or gives it to, the docks beside it in that direction, so that the area
// keeps its size and no dock beside it falls below a usable extent.
class CDockRoom
{
public:
    // The least width and height a dock is left with, and the least a restored layout gives
    // each dock: a title bar and a row of controls.
    static constexpr int kUsableExtent = 80;

    // Gives the docked dock that extent, as far as the docks beside it have room to spare.
    static void Resize(QMainWindow& window, QDockWidget& dock, Qt::Orientation direction,
                       int extent);
    // Grows every visible docked dock narrower or shorter than a usable extent to it, as far as
    // the docks beside it have room to spare.
    static void MakeUsable(QMainWindow& window);
};
