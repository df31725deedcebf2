#pragma once

#include <QMenu>

// A popup menu that shows the tooltip of the hovered action, and hides it once the pointer rests
// on or moves to an action without one, or off the actions.
class CZarimMenu : public QMenu
{
public:
    CZarimMenu(const char* title, QWidget* parent);

protected:
    bool event(QEvent* event) override;
};
