/*
 * Lays out two check boxes in a row and turns a user's click on either into a signal without
 * arguments, so a receiver has to ask the strip for the new state. The boxes exist only after
 * Startup: before it the getters answer false and the setters have no effect.
 */
#include "panels/CBulbSynthesisOptionStrip.h"

#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/CZarimNamedGuiItem.h"

#include <QCheckBox>

CBulbSynthesisOptionStrip::CBulbSynthesisOptionStrip(QWidget* parent, const QPoint& position)
    : QWidget(parent)
{
    move(position);
}

CBulbSynthesisOptionStrip::~CBulbSynthesisOptionStrip() = default;

bool CBulbSynthesisOptionStrip::Startup()
{
    // The first box doubles as the sign that the widgets exist, so a repeated call adds no second
    // pair.
    if (m_pHalfBox)
        return true;
    m_pHalfBox = new QCheckBox(QString(), this);
    m_pOutsideBox = new QCheckBox(QString(), this);
    // Qt raises clicked for a user's click but not for setChecked, so an owner can set a box from
    // inside its own handler without starting a loop.
    if (!connect(m_pHalfBox, &QCheckBox::clicked, this,
                 &CBulbSynthesisOptionStrip::slotHalfChanged) ||
        !connect(m_pOutsideBox, &QCheckBox::clicked, this,
                 &CBulbSynthesisOptionStrip::slotOutsideChanged))
        return false;
    m_pHalfRow = std::make_unique<CZarimNamedGuiItem>(m_pHalfBox, "Half", false, true,
                                                       Qt::AlignVCenter);
    m_pOutsideRow = std::make_unique<CZarimNamedGuiItem>(m_pOutsideBox, "Outside", false, true,
                                                          Qt::AlignVCenter);
    auto* grid = new CZarimGridLayout(this);
    grid->addLayout(m_pHalfRow->m_pLayout, 0, 0);
    grid->addWidget(new CZarimGridLayoutPadding(nullptr, 10, 0), 0, 1);
    grid->addLayout(m_pOutsideRow->m_pLayout, 0, 2);
    grid->addWidget(new CZarimGridLayoutSpacer(nullptr, 20, false), 0, 3);
    return true;
}

bool CBulbSynthesisOptionStrip::IsHalfSelected() const
{
    return m_pHalfBox && m_pHalfBox->isChecked();
}

bool CBulbSynthesisOptionStrip::IsOutsideSelected() const
{
    return m_pOutsideBox && m_pOutsideBox->isChecked();
}

void CBulbSynthesisOptionStrip::SetHalfSelected(bool selected)
{
    if (m_pHalfBox)
        m_pHalfBox->setChecked(selected);
}

void CBulbSynthesisOptionStrip::SetOutsideSelected(bool selected)
{
    if (m_pOutsideBox)
        m_pOutsideBox->setChecked(selected);
}

void CBulbSynthesisOptionStrip::SetActive(bool active)
{
    // A box that does not exist yet is skipped, and the wanted state is not kept for Startup to
    // apply later.
    for (QCheckBox* box : {m_pHalfBox, m_pOutsideBox})
        if (box)
            box->setEnabled(active);
}

void CBulbSynthesisOptionStrip::slotHalfChanged(bool)
{
    emit itemHalfSelected();
}

void CBulbSynthesisOptionStrip::slotOutsideChanged(bool)
{
    emit itemOutsideSelected();
}
