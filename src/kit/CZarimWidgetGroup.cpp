/*
 * Appends each widget in row 0, using the running count as the column: the first lands in column
 * 0, the second in column 1.
 */
#include "kit/CZarimWidgetGroup.h"

#include "kit/CZarimGridLayout.h"

CZarimWidgetGroup::CZarimWidgetGroup(QWidget* parent)
    : QWidget(parent)
    , m_pLayout(new CZarimGridLayout(this))
    , m_nWidgetCount(0)
{
}

void CZarimWidgetGroup::AddWidgetToRightHandSide(QWidget* widget)
{
    // The count is not lowered here when a widget goes away, so later widgets keep moving right.
    m_pLayout->addWidget(widget, 0, static_cast<int>(m_nWidgetCount));
    ++m_nWidgetCount;
}
