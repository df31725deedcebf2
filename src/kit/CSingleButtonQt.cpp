/*
 * Passes the clicks of a text button to the ButtonPressed() of a subclass. Enabling and hiding
 * both run through SetActive, which also writes the text colour once the hidden look has been
 * used.
 */
#include "kit/CSingleButtonQt.h"

#include "kit/ZarimText.h"

namespace {

const int g_nButtonWidth = 100;

} // namespace

CSingleButtonQt::CSingleButtonQt(const char* text, const char* toolTip, QWidget* parent)
    : CZarimPushButton(text, parent, g_nButtonWidth)
    , m_bHiddenLook(false)
{
    setToolTip(ZarimText(toolTip));
    setMouseTracking(true);
    SetActive(true);
    connect(this, &QPushButton::clicked, this, &CSingleButtonQt::slotMasterEvent);
}

void CSingleButtonQt::slotMasterEvent(bool)
{
    ButtonPressed();
}

void CSingleButtonQt::SetActive(bool active)
{
    setMouseTracking(active);
    setEnabled(active);
    if (m_bHiddenLook)
        setStyleSheet(active ? "color: #FFFFFF" : "color: #1E1E1E");
}

void CSingleButtonQt::HideButMaintainFootprint(bool hide)
{
    // Set before SetActive, which leaves the text colour alone until it finds this flag.
    m_bHiddenLook = true;
    SetActive(!hide);
}

void CSingleButtonQt::ShowSidePadding(bool)
{
}
