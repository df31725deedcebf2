// The four floating pickers. Opening the colour picker closes the luminosity picker, opening
// the luminosity picker closes the other two, opening the custom falloff picker closes the
// luminosity picker; the colour gradient picker opens beside them. Each records the widget that
// opened it in the node GUI handler (its instigator), which routes the picker's requests to the
// right colour of the panel; hiding a picker forgets it.
#include "app/CMainUI.h"

#include "app/CPickerStandinDlg.h"
#include "kit/CZarimMainWindow.h"
#include "panels/CNodeGuiHandlerBase.h"

namespace
{
bool Shown(const CPickerStandinDlg* picker)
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

void Show(CPickerStandinDlg* picker)
{
    if (picker)
        picker->ShowAtSavedPosition();
}

void Hide(CPickerStandinDlg* picker)
{
    if (picker)
        picker->SaveAndHide();
}
} // namespace

bool CMainUI::InitColourPicker()
{
    return MakePicker(m_pColourPicker, "MW_CP", m_pZarimMainWindow, *this);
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

void CMainUI::ShowColourPicker(const QObject* opener, ICurrentNodeColourChange*)
{
    if (IsLuminosityPickerShown())
        HideLuminosityPicker();
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetColourInstigator(opener);
    Show(m_pColourPicker);
}

void CMainUI::UpdateColourPicker(const QObject* opener, ICurrentNodeColourChange*)
{
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetColourInstigator(opener);
}

void CMainUI::HideColourPicker()
{
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetColourInstigator(nullptr);
    Hide(m_pColourPicker);
}

bool CMainUI::IsColourPickerShown() const
{
    return Shown(m_pColourPicker);
}

void CMainUI::UpdateColourPickerState() {}

void CMainUI::ShowLuminosityPicker(const QObject* opener, ICurrentNodeColourChange*)
{
    if (IsCustomFalloffPickerShown())
        HideCustomFalloffPicker();
    if (IsColourPickerShown())
        HideColourPicker();
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetValueInstigator(opener);
    Show(m_pLuminosityPicker);
}

void CMainUI::UpdateLuminosityPicker(const QObject* opener, ICurrentNodeColourChange*)
{
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetValueInstigator(opener);
}

void CMainUI::HideLuminosityPicker()
{
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetValueInstigator(nullptr);
    Hide(m_pLuminosityPicker);
}

bool CMainUI::IsLuminosityPickerShown() const
{
    return Shown(m_pLuminosityPicker);
}

void CMainUI::ShowColourGradientPicker(const QObject* opener)
{
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetGradientInstigator(opener);
    Show(m_pColourGradientPicker);
}

void CMainUI::UpdateColourGradientPicker(const QObject* opener)
{
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetGradientInstigator(opener);
}

void CMainUI::HideColourGradientPicker()
{
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetGradientInstigator(nullptr);
    Hide(m_pColourGradientPicker);
}

bool CMainUI::IsColourGradientPickerShown() const
{
    return Shown(m_pColourGradientPicker);
}

unsigned long CMainUI::GetLastUsedGradientPegColour() const
{
    return 0;
}

void CMainUI::ShowCustomFalloffPicker(const QObject* opener)
{
    if (IsLuminosityPickerShown())
        HideLuminosityPicker();
    UpdateCustomFalloffPicker(opener);
    Show(m_pCustomFalloffPicker);
}

void CMainUI::UpdateCustomFalloffPicker(const QObject* opener)
{
    if (!m_NodeViews.m_pNodeGuiHandler)
        return;
    m_NodeViews.m_pNodeGuiHandler->SetFalloffInstigator(opener);
    m_NodeViews.m_pNodeGuiHandler->SetValueInstigator(opener);
}

void CMainUI::HideCustomFalloffPicker()
{
    UpdateCustomFalloffPicker(nullptr);
    Hide(m_pCustomFalloffPicker);
}

bool CMainUI::IsCustomFalloffPickerShown() const
{
    return Shown(m_pCustomFalloffPicker);
}

QWidget* CMainUI::GetLuminosityPicker() const
{
    return m_pLuminosityPicker;
}
