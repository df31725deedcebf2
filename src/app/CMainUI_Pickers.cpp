// The four floating pickers. Opening the colour picker closes the luminosity picker, opening
// the luminosity picker closes the other two, opening the custom falloff picker closes the
// luminosity picker; the colour gradient picker opens beside them. The colour picker is still a
// stand-in window. The source records and colour sources belong to the property panel's
// handler, which is not built yet: the luminosity picker works on the source it is given, the
// gradient and falloff editors keep what they last loaded.
#include "app/CMainUI.h"

#include "app/CPickerStandinDlg.h"
#include "colour/CColourGradientDlg.h"
#include "colour/CCustomGradientDlg.h"
#include "colour/CLuminosityPickerDlg.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "kit/CZarimMainWindow.h"
#include "scene/shading/CGradient.h"

namespace
{
// What the colour tools are made with before a panel points them at one of its colours: black,
// no gradient, and it takes no change.
class CNoColourSource final : public ICurrentNodeColourChange
{
public:
    int GetCurrentNodeColourMode() override { return 0; }
    unsigned long GetCurrentNodeSolidColour() override { return 0; }
    const CGradient& GetCurrentNodeGradient() override { return m_Gradient; }
    unsigned long GetLastUsedGradientPegColour() override { return 0; }
    CGradient& AccessCurrentNodeGradient() override { return m_Gradient; }
    void CurrentNodeSolidColourChange(unsigned long, bool) override {}
    void CurrentNodeGradientColourChange(const CGradient&, bool) override {}

private:
    CGradient m_Gradient;
};

CNoColourSource& NoColourSource()
{
    static CNoColourSource source;
    return source;
}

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
    return MakePicker(m_pColourPicker, "MW_CP", m_pZarimMainWindow, *this);
}

bool CMainUI::InitLuminosityPicker()
{
    if (!m_pZarimMainWindow)
        return false;
    m_pLuminosityPicker =
        new CLuminosityPickerDlg("MW_LP", m_pZarimMainWindow, *this, *this, *this);
    return m_pLuminosityPicker->Startup(NoColourSource());
}

bool CMainUI::InitColourGradientPicker()
{
    if (!m_pZarimMainWindow)
        return false;
    m_pColourGradientPicker = new CColourGradientDlg("MW", m_pZarimMainWindow, *this, *this, *this,
                                                     *this, *this, NoColourSource());
    return m_pColourGradientPicker->Startup();
}

bool CMainUI::InitCustomFalloffPicker()
{
    if (!m_pZarimMainWindow)
        return false;
    m_pCustomFalloffPicker = new CCustomGradientDlg("WM_CGP", m_pZarimMainWindow, *this, *this);
    return m_pCustomFalloffPicker->Startup();
}

void CMainUI::ShowColourPicker(const QObject*, ICurrentNodeColourChange*)
{
    if (!m_pColourPicker)
        return;
    if (IsLuminosityPickerShown())
        HideLuminosityPicker();
    m_pColourPicker->ShowAtSavedPosition();
}

void CMainUI::UpdateColourPicker(const QObject*, ICurrentNodeColourChange*) {}

void CMainUI::HideColourPicker()
{
    if (m_pColourPicker)
        m_pColourPicker->SaveAndHide();
}

bool CMainUI::IsColourPickerShown() const
{
    return Shown(m_pColourPicker);
}

void CMainUI::UpdateColourPickerState() {}

void CMainUI::ShowLuminosityPicker(const QObject*, ICurrentNodeColourChange* source)
{
    if (!m_pLuminosityPicker)
        return;
    if (IsCustomFalloffPickerShown())
        HideCustomFalloffPicker();
    if (IsColourPickerShown())
        HideColourPicker();
    m_pLuminosityPicker->ShowWindowAndChildren(true);
    if (source)
        m_pLuminosityPicker->RefreshFromSource(*source);
}

void CMainUI::UpdateLuminosityPicker(const QObject*, ICurrentNodeColourChange* source)
{
    if (source && IsLuminosityPickerShown())
        m_pLuminosityPicker->RefreshFromSource(*source);
}

void CMainUI::HideLuminosityPicker()
{
    if (m_pLuminosityPicker)
        m_pLuminosityPicker->ShowWindowAndChildren(false);
}

bool CMainUI::IsLuminosityPickerShown() const
{
    return Shown(m_pLuminosityPicker);
}

void CMainUI::ShowColourGradientPicker(const QObject* opener)
{
    if (m_pColourGradientPicker)
        m_pColourGradientPicker->ShowDlg(opener);
}

void CMainUI::UpdateColourGradientPicker(const QObject*) {}

void CMainUI::HideColourGradientPicker()
{
    if (!IsColourGradientPickerShown())
        return;
    m_pColourGradientPicker->WriteSettings(m_pColourGradientPicker->pos());
    m_pColourGradientPicker->hide();
}

bool CMainUI::IsColourGradientPickerShown() const
{
    return Shown(m_pColourGradientPicker);
}

unsigned long CMainUI::GetLastUsedGradientPegColour() const
{
    return m_pColourGradientPicker ? m_pColourGradientPicker->GetLastUsedGradientPegColour() : 0;
}

void CMainUI::ShowCustomFalloffPicker(const QObject*)
{
    if (!m_pCustomFalloffPicker)
        return;
    if (IsLuminosityPickerShown())
        HideLuminosityPicker();
    m_pCustomFalloffPicker->ShowDlg();
}

void CMainUI::UpdateCustomFalloffPicker(const QObject*) {}

void CMainUI::HideCustomFalloffPicker()
{
    if (m_pCustomFalloffPicker)
        m_pCustomFalloffPicker->HideDlg();
}

bool CMainUI::IsCustomFalloffPickerShown() const
{
    return Shown(m_pCustomFalloffPicker);
}

QWidget* CMainUI::GetLuminosityPicker() const
{
    return m_pLuminosityPicker;
}
