/*
 * Builds a row of drag buttons from a table and turns their drag steps into edits of a light. A
 * step travels from a button's signalStep to the slot named in its table entry, then through Scale
 * to the matching INodeGeometryChange call; the end of a drag goes to ChangesComplete. The table,
 * the button array and the eButtons values share one index, so their order must agree.
 */
#include "panels/CLightControlPanel.h"

#include "interfaces/INodeGeometryChange.h"
#include "kit/CDragButton.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "panels/LightPanelResources.h"

#include <QPixmap>

#include <cmath>

namespace {

struct CButtonSpec
{
    const char* m_szIcon;
    // Handed unchanged to the button's Startup. Taken as pixels per step, a drag of 10 pixels is
    // worth 5 steps at 2.0, 25 at 0.4 and 500 at 0.02.
    float m_fPixelsPerStep;
    const char* m_szTooltip;
    // A member pointer lets Startup connect each button to its own slot in one loop.
    void (CLightControlPanel::*m_pSlot)(int);
};

// Entries are found by eButtons value. A new button needs its enum value, its entry at the same
// position here and a case in Scale.
const CButtonSpec kButtons[CLightControlPanel::eB_Count] = {
    {":res/LightControl/ScaleFixedAspect.png", 2.0f,
     "Proportionally scale light via mouse press and horizontal drag",
     &CLightControlPanel::slotScaleAspectLockedStep},
    {":res/LightControl/ScaleWidth.png", 2.0f,
     "Scale light width via mouse press and horizontal drag",
     &CLightControlPanel::slotScaleWidthStep},
    {":res/LightControl/ScaleHeight.png", 2.0f,
     "Scale light height via mouse press and horizontal drag",
     &CLightControlPanel::slotScaleHeightStep},
    {":res/LightControl/Rotate.png", 2.0f, "Rotate light via mouse press and horizontal drag",
     &CLightControlPanel::slotRotateStep},
    {":res/LightControl/Brightness.png", 0.4f,
     "Change light brightness via mouse press and horizontal drag",
     &CLightControlPanel::slotLuminosityStep},
    {":res/LightControl/ScaleSmartDolly.png", 0.02f, "Smart Dolly Area Lights",
     &CLightControlPanel::slotSmartDollyStep},
};

} // namespace

// The array starts out all null, which lets SetActive, SetInactive and GetButton be called before
// Startup.
CLightControlPanel::CLightControlPanel(QWidget* parent, INodeGeometryChange& geometry)
    : QWidget(parent)
    , m_rGeometry(geometry)
    , m_apButtons{}
{
}

bool CLightControlPanel::Startup()
{
    if (m_apButtons[0])
        return true;
    // The icon paths begin with a colon, Qt's mark for compiled-in resources, so this comes before
    // the first SetIcon: a path Qt cannot find gives a null pixmap and makes Startup fail.
    RegisterLightPanelResources();
    for (int i = 0; i < eB_Count; ++i) {
        auto* button = new CDragButton();
        // With the panel as parent, a button is freed by Qt even when a later step makes Startup
        // return early.
        button->setParent(this);
        m_apButtons[i] = button;
        if (!button->Startup(kButtons[i].m_fPixelsPerStep, false))
            return false;
    }
    for (int i = 0; i < eB_Count; ++i) {
        if (!SetIcon(*m_apButtons[i], kButtons[i].m_szIcon))
            return false;
        m_apButtons[i]->setToolTip(QString::fromLatin1(kButtons[i].m_szTooltip));
    }
    for (int i = 0; i < eB_Count; ++i) {
        if (!connect(m_apButtons[i], &CDragButton::signalStep, this, kButtons[i].m_pSlot))
            return false;
    }
    // The end of a drag is handled alike for each kind of edit, so the buttons share one slot.
    for (CDragButton* button : m_apButtons) {
        if (!connect(button, &CDragButton::signalChangesComplete, this,
                     &CLightControlPanel::slotChangesComplete))
            return false;
    }
    auto* layout = new CZarimGridLayout(this);
    // The spacers take columns 0 and 7, with the six buttons in columns 1 to 6 between them.
    layout->addWidget(new CZarimGridLayoutSpacer(nullptr, 0, true), 0, 0);
    for (int i = 0; i < eB_Count; ++i)
        layout->addWidget(m_apButtons[i], 0, i + 1);
    layout->addWidget(new CZarimGridLayoutSpacer(nullptr, 0, true), 0, eB_Count + 1);
    return true;
}

bool CLightControlPanel::SetIcon(CDragButton& button, const char* path)
{
    const QPixmap image(QString::fromLatin1(path));
    if (image.isNull())
        return false;
    button.setIcon(QIcon(image));
    button.setIconSize(image.size());
    // 1.2 times the image where the row has room; in a narrower dock the buttons share its
    // width down to the image's own, so that all six stay in view.
    const int height = static_cast<int>(std::lround(image.height() * 1.2));
    // An image of 30 by 20 gives a button fixed at 24 high and between 30 and 36 wide.
    button.setMinimumSize(image.width(), height);
    button.setMaximumSize(static_cast<int>(std::lround(image.width() * 1.2)), height);
    button.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return true;
}

void CLightControlPanel::SetActive(bool active, bool smartDollyAllowed, bool planar)
{
    for (CDragButton* button : m_apButtons) {
        if (button)
            button->setEnabled(active);
    }
    // The two special cases must follow the loop, which would otherwise enable them again. With
    // active true, smartDollyAllowed false and planar true, smart dolly and rotate end up disabled
    // and the other four enabled.
    if (m_apButtons[eB_SmartDolly])
        m_apButtons[eB_SmartDolly]->setEnabled(active && smartDollyAllowed);
    if (m_apButtons[eB_Rotate])
        m_apButtons[eB_Rotate]->setEnabled(active && !planar);
}

void CLightControlPanel::SetInactive()
{
    for (CDragButton* button : m_apButtons) {
        if (button)
            button->setEnabled(false);
    }
}

CDragButton* CLightControlPanel::GetButton(eButtons button) const
{
    // eB_Count is a valid enum value but lies one past the last button, so it gives null as well.
    return button >= 0 && button < eB_Count ? m_apButtons[button] : nullptr;
}

// Handles rotation, brightness and dolly too, not just scaling. The steps are passed on with their
// sign.
void CLightControlPanel::Scale(int steps, int kind)
{
    switch (kind) {
    case eB_ScaleAspectLocked:
        m_rGeometry.ScaleAspectLockedStep(steps);
        break;
    case eB_ScaleWidth:
        m_rGeometry.ScaleWidthStep(steps);
        break;
    case eB_ScaleHeight:
        m_rGeometry.ScaleHeightStep(steps);
        break;
    case eB_Rotate:
        // Rotation from this panel is about the Z axis only.
        m_rGeometry.RotateStep(eRot_Z, steps);
        break;
    case eB_Luminosity:
        m_rGeometry.LuminosityStep(steps);
        break;
    case eB_SmartDolly:
        m_rGeometry.SmartDollyStep(steps);
        break;
    default:
        break;
    }
}

void CLightControlPanel::slotScaleAspectLockedStep(int nSteps)
{
    Scale(nSteps, eB_ScaleAspectLocked);
}

void CLightControlPanel::slotScaleWidthStep(int nSteps)
{
    Scale(nSteps, eB_ScaleWidth);
}

void CLightControlPanel::slotScaleHeightStep(int nSteps)
{
    Scale(nSteps, eB_ScaleHeight);
}

void CLightControlPanel::slotRotateStep(int nSteps)
{
    Scale(nSteps, eB_Rotate);
}

void CLightControlPanel::slotLuminosityStep(int nSteps)
{
    Scale(nSteps, eB_Luminosity);
}

void CLightControlPanel::slotSmartDollyStep(int nSteps)
{
    Scale(nSteps, eB_SmartDolly);
}

void CLightControlPanel::slotChangesComplete()
{
    m_rGeometry.ChangesComplete();
}
