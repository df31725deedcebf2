#pragma once

#include <QWidget>

class CButtonsCollapse;
class CButtonsExpand;
class CZarimGridLayout;

// The section header of a long panel: a grey title bar over a block of controls that a click on
// the title or on the arrow folds away and brings back.
class CCollapsibleDivider : public QWidget
{
    Q_OBJECT

public:
    CCollapsibleDivider(QWidget* parent, bool collapsible);

    // Builds the header around the section's controls; false when a child or connection fails.
    bool Startup(const char* title, CZarimGridLayout* content);
    void UpdateLayout();

    QWidget* m_pContent;
    bool m_bCollapsed;
    CButtonsCollapse* m_pCollapseButton;
    CButtonsExpand* m_pExpandButton;
    QWidget* m_pSpacer;
    bool m_bCollapsible;

public slots:
    void slotToggleCollapseState();
};
