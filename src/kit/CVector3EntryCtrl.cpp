/*
 * Joins three float edit boxes into one entry for a vector. Startup creates the boxes, lays them
 * out, starts each at its component and then connects their update signals to a single slot. An
 * update from one box makes that slot read all three and emit the whole vector. Startup has to
 * come first: Initialise checks that the boxes exist, while the slot relies on it.
 */
#include "kit/CVector3EntryCtrl.h"

#include "kit/CFloatingPointEditBox.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"

#include <limits>

namespace {

const int g_nDecimals = 2;
const float g_fStep = 1.0f;
const unsigned g_nGap = 2;
const unsigned g_nSpacerSize = 18;

} // namespace

CVector3EntryCtrl::CVector3EntryCtrl(QWidget* parent)
    : QWidget(parent)
    , m_pEditX(nullptr)
    , m_pEditY(nullptr)
    , m_pEditZ(nullptr)
{
}

bool CVector3EntryCtrl::Startup(const Imath::V3f* initial)
{
    // lowest() is the most negative float; min() would be the smallest positive normal one and
    // shut out zero and negative components.
    const float lowest = std::numeric_limits<float>::lowest();
    const float highest = std::numeric_limits<float>::max();
    const Imath::V3f start = initial ? *initial : Imath::V3f(0.0f, 0.0f, 0.0f);
    m_pEditX = new CFloatingPointEditBox(lowest, highest, g_nDecimals, g_fStep, "X-Value");
    m_pEditY = new CFloatingPointEditBox(lowest, highest, g_nDecimals, g_fStep, "Y-Value");
    m_pEditZ = new CFloatingPointEditBox(lowest, highest, g_nDecimals, g_fStep, "Z-Value");

    auto* layout = new CZarimGridLayout(this);
    layout->addWidget(m_pEditX, 0, 0);
    layout->addWidget(new CZarimGridLayoutPadding(nullptr, g_nGap, 0), 0, 1);
    layout->addWidget(m_pEditY, 0, 2);
    layout->addWidget(new CZarimGridLayoutPadding(nullptr, g_nGap, 0), 0, 3);
    layout->addWidget(m_pEditZ, 0, 4);
    layout->addWidget(new CZarimGridLayoutSpacer(nullptr, g_nSpacerSize, true), 0, 5);

    if (!m_pEditX->Startup(start.x) || !m_pEditY->Startup(start.y) ||
        !m_pEditZ->Startup(start.z))
        return false;
    for (CFloatingPointEditBox* box : {m_pEditX, m_pEditY, m_pEditZ}) {
        if (!connect(box, &CFloatingPointEditBox::itemEditBoxUpdated, this,
                     &CVector3EntryCtrl::slotEditBoxesModified))
            return false;
    }
    return true;
}

bool CVector3EntryCtrl::Initialise(const Imath::V3f& vector)
{
    if (!m_pEditX || !m_pEditY || !m_pEditZ)
        return false;
    m_pEditX->SetValue(vector.x);
    m_pEditY->SetValue(vector.y);
    m_pEditZ->SetValue(vector.z);
    return true;
}

void CVector3EntryCtrl::slotEditBoxesModified()
{
    // With 1, 2 and 3 in the boxes and Y changed to 5, the signal carries (1, 5, 3).
    emit itemVectorChanged(
        Imath::V3f(m_pEditX->GetValue(), m_pEditY->GetValue(), m_pEditZ->GetValue()));
}
