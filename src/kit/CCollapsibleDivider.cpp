/*
 * Folds and unfolds a block of controls under a title. Startup() builds the arrows, title and
 * content holder and has to run before UpdateLayout(), which uses them. Clicks on the title and on
 * both arrows meet in slotToggleCollapseState(), which flips m_bCollapsed and lets UpdateLayout()
 * turn that flag into visibility.
 */
#include "kit/CCollapsibleDivider.h"

#include "kit/CButtonsCollapse.h"
#include "kit/CButtonsExpand.h"
#include "kit/CZarimClickableLabel.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/CZarimLayoutHolder.h"

CCollapsibleDivider::CCollapsibleDivider(QWidget* parent, bool collapsible)
    : QWidget(parent)
    , m_pContent(nullptr)
    , m_bCollapsed(false)
    , m_pCollapseButton(nullptr)
    , m_pExpandButton(nullptr)
    , m_pSpacer(nullptr)
    , m_bCollapsible(collapsible)
{
}

bool CCollapsibleDivider::Startup(const char* title, CZarimGridLayout* content)
{
    m_pCollapseButton = new CButtonsCollapse(nullptr, QPoint(0, 0));
    m_pExpandButton = new CButtonsExpand(nullptr, QPoint(0, 0));
    m_pContent = new CZarimLayoutHolder(content);
    auto* label = new CZarimClickableLabel(title);
    m_pSpacer = new CZarimGridLayoutSpacer(this, 0, true);

    auto* layout = new CZarimGridLayout(this);
    layout->addWidget(m_pCollapseButton, 0, 0);
    layout->addWidget(m_pExpandButton, 0, 1);
    layout->addWidget(label, 0, 2);
    // The content and the spacer span all three columns, so they run beneath both arrows and the
    // title.
    layout->addWidget(m_pContent, 1, 0, 1, 3);
    layout->addWidget(m_pSpacer, 2, 0, 1, 3);

    // One toggle slot can serve both arrows because UpdateLayout() shows just the arrow that fits
    // the current state.
    if (!connect(m_pCollapseButton, &CButtonsCollapse::itemCollapseButtonPressed, this,
                 &CCollapsibleDivider::slotToggleCollapseState) ||
        !connect(m_pExpandButton, &CButtonsExpand::itemExpandButtonPressed, this,
                 &CCollapsibleDivider::slotToggleCollapseState) ||
        !connect(label, &CZarimClickableLabel::signalLabelClicked, this,
                 &CCollapsibleDivider::slotToggleCollapseState))
        return false;

    label->setStyleSheet("QLabel { background-color : #414141; border-radius: 0px; }");
    label->setAlignment(Qt::AlignCenter);

    m_pCollapseButton->SetActive(true);
    m_pExpandButton->SetActive(true);
    if (!m_bCollapsible) {
        m_pCollapseButton->hide();
        m_pExpandButton->hide();
    }
    // The title bar takes the spare width but keeps its own height.
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    UpdateLayout();
    return true;
}

void CCollapsibleDivider::UpdateLayout()
{
    // A section that cannot fold returns before its content is touched, so a click on the title
    // still flips m_bCollapsed but hides nothing.
    if (!m_bCollapsible) {
        m_pCollapseButton->hide();
        m_pExpandButton->hide();
        return;
    }
    m_pContent->setVisible(!m_bCollapsed);
    m_pCollapseButton->setVisible(!m_bCollapsed);
    m_pExpandButton->setVisible(m_bCollapsed);
    m_pSpacer->hide();
}

void CCollapsibleDivider::slotToggleCollapseState()
{
    // The flag starts false, so the first click makes it true: the content and the collapse arrow
    // go, and the expand arrow appears.
    m_bCollapsed = !m_bCollapsed;
    UpdateLayout();
}
