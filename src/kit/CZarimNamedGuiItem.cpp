/*
 * Builds a row of caption, control and optional spacer, in columns 0, 1 and 2. Both constructors
 * store the control and name, then leave the building to Init. show and hide switch caption and
 * control one by one, as no common widget holds them; the spacer stays as it is.
 */
#include "kit/CZarimNamedGuiItem.h"

#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/ZarimText.h"
#include "kit/ZarimTextFit.h"

#include <QLabel>

namespace {

const int g_nDefaultLabelWidth = 100;
const int g_nLabelHeight = 23;
const unsigned g_nSpacerSize = 19;

} // namespace

CZarimNamedGuiItem::CZarimNamedGuiItem(QWidget* control, const char* name, bool fixedWidth,
                                       bool addSpacer, Qt::Alignment alignment)
    : m_pControl(control)
    , m_pLabel(nullptr)
    , m_strName(ZarimText(name))
    , m_pLayout(nullptr)
{
    // Qualified, because a virtual call made during construction would not reach a subclass's
    // override anyway.
    CZarimNamedGuiItem::Init(fixedWidth, g_nDefaultLabelWidth, addSpacer, alignment);
}

// The type of the third argument picks the constructor: true gives the default 100 pixels, 140
// comes here and gives 140.
CZarimNamedGuiItem::CZarimNamedGuiItem(QWidget* control, const char* name, int labelWidth,
                                       bool addSpacer, Qt::Alignment alignment)
    : m_pControl(control)
    , m_pLabel(nullptr)
    , m_strName(ZarimText(name))
    , m_pLayout(nullptr)
{
    CZarimNamedGuiItem::Init(true, labelWidth, addSpacer, alignment);
}

void CZarimNamedGuiItem::Init(bool fixedWidth, int labelWidth, bool addSpacer,
                              Qt::Alignment alignment)
{
    // Leaves label and layout null, so show and hide test their pointers and the owner must test
    // m_pLayout.
    if (!m_pControl)
        return;
    auto* caption = new QLabel(m_strName + "   ");
    // Keeps a name that contains markup characters from being shown as rich text.
    caption->setTextFormat(Qt::PlainText);
    if (fixedWidth)
        caption->setFixedWidth(labelWidth);
    caption->setFixedHeight(g_nLabelHeight);
    caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ZarimFitFixedLabel(*caption);
    m_pLabel = caption;

    m_pLayout = new CZarimGridLayout(nullptr);
    m_pLayout->addWidget(caption, 0, 0, alignment);
    m_pLayout->addWidget(m_pControl, 0, 1);
    if (addSpacer)
        m_pLayout->addWidget(new CZarimGridLayoutSpacer(nullptr, g_nSpacerSize, false), 0, 2);
}

void CZarimNamedGuiItem::show()
{
    if (m_pLabel)
        m_pLabel->show();
    if (m_pControl)
        m_pControl->show();
}

void CZarimNamedGuiItem::hide()
{
    if (m_pLabel)
        m_pLabel->hide();
    if (m_pControl)
        m_pControl->hide();
}
