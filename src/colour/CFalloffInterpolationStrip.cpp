/*
 * Wraps a CSingleToggleButtonStrip of four buttons and turns its event numbers into one signal per
 * interpolation method. Clicks travel from the strip through slotMasterEvent to the signals; the
 * setters go the other way through Select and emit nothing. Startup creates the strip, and until
 * then the setters have no effect.
 */
#include "colour/CFalloffInterpolationStrip.h"

#include "colour/CCustomGradientDlgResources.h"
#include "kit/CErrorDialog.h"
#include "kit/CSingleToggleButtonStrip.h"

namespace {

// These numbers tie a table row to its case in slotMasterEvent; a new button needs both.
enum eInterpolationEvent
{
    IE_COSINE = 256,
    IE_BEZIER = 257,
    IE_LINEAR = 258,
    IE_STEP = 259,
};

// The row order is the numbering used by Select and GetCurrentItem. From row to row the first,
// fifth, seventh and ninth numbers grow by 34.
const CSingleToggleButtonStripItem g_aItems[CFalloffInterpolationStrip::sm_nItemCount] = {
    {50, 3, 35, 28, 0, 28, 0, 0, 0, 56, IE_COSINE, false, true,
     "Use cosine interpolation between control points"},
    {84, 3, 35, 28, 34, 28, 34, 0, 34, 56, IE_BEZIER, false, true,
     "Use bezier interpolation between control points"},
    {118, 3, 35, 28, 68, 28, 68, 0, 68, 56, IE_LINEAR, false, true,
     "Use linear interpolation between control points"},
    {152, 3, 35, 28, 102, 28, 102, 0, 102, 56, IE_STEP, false, true,
     "No interpolation between control points"},
};

} // namespace

CFalloffInterpolationStrip::CFalloffInterpolationStrip(QWidget* parent, const QPoint& position)
    : QWidget(parent)
    , m_pStrip(nullptr)
{
    move(position);
    for (unsigned i = 0; i < sm_nItemCount; ++i)
        m_aItems[i] = g_aItems[i];
}

// Members are destroyed before QWidget deletes its children, so leaving the strip to Qt would end
// the life of m_aItems first.
CFalloffInterpolationStrip::~CFalloffInterpolationStrip()
{
    // The strip reads the item table until it goes.
    delete m_pStrip;
}

bool CFalloffInterpolationStrip::Startup()
{
    // Must come before the strip is made, since the ":res/" sheets it names are found only once
    // registered.
    RegisterCustomGradientDlgResources();
    m_pStrip = new CSingleToggleButtonStrip(this, QPoint(0, 0),
                                            ":res/CustomFalloffInterpolationMode.bmp",
                                            ":res/CustomFalloffInterpolationMode_Selected.bmp",
                                            m_aItems, sm_nItemCount);
    // An empty size means there is no usable button sheet, so Startup fails.
    if (m_pStrip->GetBaseGfxSize().isEmpty())
        return false;
    if (!connect(m_pStrip, &CSingleToggleButtonStrip::itemEventRaised, this,
                 &CFalloffInterpolationStrip::slotMasterEvent))
        return false;
    m_pStrip->SetActive(true, CSingleToggleButtonStrip::AM_SHOW_CURRENT);
    // Cosine shows as chosen until a setter is called.
    Select(0);
    resize(m_pStrip->size());
    return true;
}

void CFalloffInterpolationStrip::Select(int item)
{
    if (!m_pStrip)
        return;
    // Writes the strip's current item directly, so a repaint has to be asked for.
    m_pStrip->m_nCurrentItem = item;
    m_pStrip->update();
}

void CFalloffInterpolationStrip::SetToCosine()
{
    Select(0);
}

void CFalloffInterpolationStrip::SetToBezier()
{
    Select(1);
}

void CFalloffInterpolationStrip::SetToLinear()
{
    Select(2);
}

void CFalloffInterpolationStrip::SetToStep()
{
    Select(3);
}

void CFalloffInterpolationStrip::SetActive(bool active)
{
    if (m_pStrip)
        m_pStrip->SetActive(active, CSingleToggleButtonStrip::AM_SHOW_CURRENT);
}

int CFalloffInterpolationStrip::GetCurrentItem() const
{
    // Before Startup this gives 0, the same as cosine.
    return m_pStrip ? m_pStrip->m_nCurrentItem : 0;
}

void CFalloffInterpolationStrip::slotMasterEvent(const int nEvent)
{
    switch (nEvent) {
    case IE_COSINE:
        emit itemClickedCosine();
        break;
    case IE_BEZIER:
        emit itemClickedBezier();
        break;
    case IE_LINEAR:
        emit itemClickedLinear();
        break;
    case IE_STEP:
        emit itemClickedStep();
        break;
    default:
        CErrorDialog::ShowError(this, "Unhandled Master Event Received!",
                                CErrorDialog::EDF_NONE);
        break;
    }
}
