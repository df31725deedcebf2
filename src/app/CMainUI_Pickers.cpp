// The four floating pickers. Opening the colour picker closes the luminosity picker, opening
// the luminosity picker closes the other two, opening the custom falloff picker closes the
// luminosity picker; the colour gradient picker opens beside them. The source records and
// colour sources belong to the property panel's handler, which is not built yet, so every step
// that touches it is skipped.
#include "app/CMainUI.h"

#include "app/CPickerStandinDlg.h"
#include "colour/CColourPickerDlg.h"
#include "kit/CZarimMainWindow.h"

namespace
{
bool Shown(const QWidget* picker)
{
    return picker && picker->isVisible();
}

bool MakePicker(CPickerStandinDlg*& picker, const char* name, QWidget* parent,
                IZarimSettings& settings)
{
    if (!parent)
        return false;
    picker = new CPickerStandinDlg(name, parent, settings);
    return picker->Startup();
}
} // namespace

bool CMainUI::InitColourPicker()
{
    if (!m_pZarimMainWindow)
        return false;
    m_pColourPicker = new CColourPickerDlg("MW_CP", m_pZarimMainWindow, *this, *this, *this, *this,
                                           CColourSpacePickerCtrl::DB_NONE, *this);
    return m_pColourPicker->Startup();
}

bool CMainUI::InitLuminosityPicker()
{
    return MakePicker(m_pLuminosityPicker, "MW_LP", m_pZarimMainWindow, *this);
}

bool CMainUI::InitColourGradientPicker()
{
    return MakePicker(m_pColourGradientPicker, "MW_CGP", m_pZarimMainWindow, *this);
}

bool CMainUI::InitCustomFalloffPicker()
{
    return MakePicker(m_pCustomFalloffPicker, "WM_CGP", m_pZarimMainWindow, *this);
}

void CMainUI::ShowColourPicker(const QObject*, ICurrentNodeColourChange* source)
{
    if (!m_pColourPicker)
        return;
    if (IsLuminosityPickerShown())
        HideLuminosityPicker();
    m_pColourPicker->ShowWindowAndChildren(true);
    if (source)
        m_pColourPicker->RefreshFromSource(*source);
    else
        m_pColourPicker->RefreshFromSource();
}

void CMainUI::UpdateColourPicker(const QObject* opener, ICurrentNodeColourChange* source)
{
    if (!opener || !IsColourPickerShown())
        return;
    if (source)
        m_pColourPicker->RefreshFromSource(*source);
    else
        m_pColourPicker->RefreshFromSource();
}

void CMainUI::HideColourPicker()
{
    if (m_pColourPicker)
        m_pColourPicker->ShowWindowAndChildren(false);
}

bool CMainUI::IsColourPickerShown() const
{
    return Shown(m_pColourPicker);
}

void CMainUI::UpdateColourPickerState() {}

void CMainUI::ShowLuminosityPicker(const QObject*, ICurrentNodeColourChange*)
{
    if (!m_pLuminosityPicker)
        return;
    if (IsCustomFalloffPickerShown())
        HideCustomFalloffPicker();
    if (IsColourPickerShown())
        HideColourPicker();
    m_pLuminosityPicker->ShowAtSavedPosition();
}

void CMainUI::UpdateLuminosityPicker(const QObject*, ICurrentNodeColourChange*) {}

void CMainUI::HideLuminosityPicker()
{
    if (m_pLuminosityPicker)
        m_pLuminosityPicker->SaveAndHide();
}

bool CMainUI::IsLuminosityPickerShown() const
{
    return Shown(m_pLuminosityPicker);
}

// Opens only for the property panel's handler, which records what the picker serves.
void CMainUI::ShowColourGradientPicker(const QObject*) {}

void CMainUI::UpdateColourGradientPicker(const QObject*) {}

void CMainUI::HideColourGradientPicker()
{
    if (m_pColourGradientPicker)
        m_pColourGradientPicker->SaveAndHide();
}

bool CMainUI::IsColourGradientPickerShown() const
{
    return Shown(m_pColourGradientPicker);
}

unsigned long CMainUI::GetLastUsedGradientPegColour() const
{
    return 0;
}

void CMainUI::ShowCustomFalloffPicker(const QObject*)
{
    if (!m_pCustomFalloffPicker)
        return;
    if (IsLuminosityPickerShown())
        HideLuminosityPicker();
    m_pCustomFalloffPicker->ShowAtSavedPosition();
}

void CMainUI::UpdateCustomFalloffPicker(const QObject*) {}

void CMainUI::HideCustomFalloffPicker()
{
    if (m_pCustomFalloffPicker)
        m_pCustomFalloffPicker->SaveAndHide();
}

bool CMainUI::IsCustomFalloffPickerShown() const
{
    return Shown(m_pCustomFalloffPicker);
}

QWidget* CMainUI::GetLuminosityPicker() const
{
    return m_pLuminosityPicker;
}

CColourPickerDlg* CMainUI::GetColourPicker() const
{
    return m_pColourPicker;
}
