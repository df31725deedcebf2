#pragma once

// The main window as dialogs see it.
class IMainWindow
{
public:
    // Refreshes the main window's title.
    virtual void UpdateTitleText() = 0;

protected:
    ~IMainWindow() = default;
};
