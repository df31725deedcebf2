#pragma once

#include <QMenu>

// A popup menu that shows the tooltip of the hovered action.
class CZarimMenu : public QMenu
{
public:
    CZarimMenu(const char* title, QWidget* parent);

protected:
    bool event(QEvent* event) override;
};
