#pragma once

#include <QToolBar>

#include <vector>

// A toolbar that is listed, so that every toolbar of the program can be disabled at once. Its
// extension button shows the arrow of its orientation.
class CZarimToolbar : public QToolBar
{
    Q_OBJECT

public:
    // name is both the window title and the object name that saved layouts refer to.
    CZarimToolbar(const char* name, int iconSize);
    ~CZarimToolbar() override;

    static void EnableAll(bool enabled);

    // Every living toolbar, in order of construction.
    static std::vector<CZarimToolbar*> m_vecToolbarCache;
};
