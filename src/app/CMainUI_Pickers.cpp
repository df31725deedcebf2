// The four floating pickers. Opening the colour picker closes the luminosity picker, opening
// the luminosity picker closes the other two, opening the custom falloff picker closes the
// luminosity picker; the colour gradient picker opens beside them. Each records the widget that
// opened it in the node GUI handler (its instigator), which routes the picker's requests to the
// right colour of the panel; hiding a picker forgets it. The tools work on the handler's sources
// unless given one.
#include "app/CMainUI.h"

#include "colour/CColourGradientDlg.h"
#include "colour/CColourPickerDlg.h"
#include "colour/CCustomGradientDlg.h"
#include "colour/CLuminosityPickerDlg.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "kit/CZarimMainWindow.h"
#include "panels/CNodeGuiHandlerBase.h"
#include "scene/shading/CGradient.h"

namespace
{
// What the colour tools are made with, before the node GUI handler exists and a panel points them
// at one of its colours: black, no gradient, and it takes no change.
class CNoColourSource final : public ICurrentNodeColourChange
{
public:
    int GetCurrentNodeColourMode() override { return 0; }
    unsigned long GetCurrentNodeSolidColour() override { return 0; }
    const CGradient& GetCurrentNodeGradient() override { return m_Gradient; }
    unsigned long GetLastUsedGradientPegColour() override { return 0; }
    // Both gradient getters refer to the same member, so the references stay valid as long as the
    // object does.
    CGradient& AccessCurrentNodeGradient() override { return m_Gradient; }
    void CurrentNodeSolidColourChange(unsigned long, bool) override {}
    void CurrentNodeGradientColourChange(const CGradient&, bool) override {}

private:
    CGradient m_Gradient;
};

CNoColourSource& NoColourSource()
{
    // Created on the first call and kept until the program ends, so a dialog may hold on to the
    // reference it is given.
    static CNoColourSource source;
    return source;
}

bool Shown(const QWidget* picker)
{
    // A picker that was never made counts as not shown, which spares the callers a null check of
    // their own.
    return picker && picker->isVisible();
}

} // namespace

bool CMainUI::InitColourPicker()
{
    // The main window is passed to the picker, so it has to exist before the Init calls. Until a
    // picker is made, its Show call does nothing.
    if (!m_pZarimMainWindow)
        return false;
    // The controller itself implements the interfaces the dialog asks for, hence the same object
    // in several places.
    m_pColourPicker = new CColourPickerDlg("MW_CP", m_pZarimMainWindow, *this, *this, *this, *this,
                                           CColourSpacePickerCtrl::DB_NONE, *this);
    return m_pColourPicker->Startup();
}

bool CMainUI::InitLuminosityPicker()
{
    if (!m_pZarimMainWindow)
        return false;
    m_pLuminosityPicker =
        new CLuminosityPickerDlg("MW_LP", m_pZarimMainWindow, *this, *this, *this);
    // This picker starts on the black source; a later show or update points it at a real one.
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

void CMainUI::ShowColourPicker(const QObject* opener, ICurrentNodeColourChange* source)
{
    if (!m_pColourPicker)
        return;
    if (IsLuminosityPickerShown())
        HideLuminosityPicker();
    // Recorded before the refresh, which by default reads from this same handler, so the handler
    // already knows who opened the picker when it is asked for colours.
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetColourInstigator(opener);
    m_pColourPicker->ShowWindowAndChildren(true);
    RefreshColourPicker(source);
}

void CMainUI::UpdateColourPicker(const QObject* opener, ICurrentNodeColourChange* source)
{
    // The opener is recorded even while the picker is hidden; the refresh needs a visible one.
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetColourInstigator(opener);
    if (IsColourPickerShown())
        RefreshColourPicker(source);
}

void CMainUI::RefreshColourPicker(ICurrentNodeColourChange* source)
{
    // Without a given source or a handler, the picker is refreshed through its overload that takes
    // none. The picker must exist here: both callers have checked it.
    if (ICurrentNodeColourChange* colours = PickerColourSource(source))
        m_pColourPicker->RefreshFromSource(*colours);
    else
        m_pColourPicker->RefreshFromSource();
}

void CMainUI::HideColourPicker()
{
    // The opener is forgotten even when the picker was never made or is already hidden.
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetColourInstigator(nullptr);
    if (m_pColourPicker)
        m_pColourPicker->ShowWindowAndChildren(false);
}

bool CMainUI::IsColourPickerShown() const
{
    return Shown(m_pColourPicker);
}

void CMainUI::UpdateColourPickerState() {}

void CMainUI::ShowLuminosityPicker(const QObject* opener, ICurrentNodeColourChange* source)
{
    if (!m_pLuminosityPicker)
        return;
    // Hiding the falloff picker clears the value instigator too, so it has to happen before the
    // new opener is recorded below. The other way round, the luminosity picker would open with no
    // instigator.
    if (IsCustomFalloffPickerShown())
        HideCustomFalloffPicker();
    if (IsColourPickerShown())
        HideColourPicker();
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetValueInstigator(opener);
    m_pLuminosityPicker->ShowWindowAndChildren(true);
    // With neither a given source nor a handler the picker still opens, but without a refresh.
    if (ICurrentNodeColourChange* colours = PickerColourSource(source))
        m_pLuminosityPicker->RefreshFromSource(*colours);
}

void CMainUI::UpdateLuminosityPicker(const QObject* opener, ICurrentNodeColourChange* source)
{
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetValueInstigator(opener);
    // Fetched after the opener is recorded, and used only when there is a source and the picker is
    // visible.
    ICurrentNodeColourChange* colours = PickerColourSource(source);
    if (colours && IsLuminosityPickerShown())
        m_pLuminosityPicker->RefreshFromSource(*colours);
}

void CMainUI::HideLuminosityPicker()
{
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetValueInstigator(nullptr);
    if (m_pLuminosityPicker)
        m_pLuminosityPicker->ShowWindowAndChildren(false);
}

bool CMainUI::IsLuminosityPickerShown() const
{
    return Shown(m_pLuminosityPicker);
}

void CMainUI::ShowColourGradientPicker(const QObject* opener)
{
    if (!m_pColourGradientPicker)
        return;
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetGradientInstigator(opener);
    m_pColourGradientPicker->ShowDlg(opener);
    // Unlike the colour and luminosity pickers, this one takes no source from its caller: the
    // handler is the one source it is refreshed from.
    if (m_NodeViews.m_pNodeGuiHandler)
        m_pColourGradientPicker->RefreshFromSource(*m_NodeViews.m_pNodeGuiHandler);
}

void CMainUI::UpdateColourGradientPicker(const QObject* opener)
{
    // Without the handler there is neither a place to record the opener nor a source to refresh
    // from.
    if (!m_NodeViews.m_pNodeGuiHandler)
        return;
    m_NodeViews.m_pNodeGuiHandler->SetGradientInstigator(opener);
    if (IsColourGradientPickerShown())
        m_pColourGradientPicker->RefreshFromSource(*m_NodeViews.m_pNodeGuiHandler);
}

void CMainUI::HideColourGradientPicker()
{
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->SetGradientInstigator(nullptr);
    // Settings are written only when the picker goes from shown to hidden; a second call changes
    // nothing but the already cleared instigator.
    if (!IsColourGradientPickerShown())
        return;
    // The position is read and stored while the window is still on screen.
    m_pColourGradientPicker->WriteSettings(m_pColourGradientPicker->pos());
    m_pColourGradientPicker->hide();
}

bool CMainUI::IsColourGradientPickerShown() const
{
    return Shown(m_pColourGradientPicker);
}

unsigned long CMainUI::GetLastUsedGradientPegColour() const
{
    // Without a picker the answer is 0, the same as CNoColourSource gives.
    return m_pColourGradientPicker ? m_pColourGradientPicker->GetLastUsedGradientPegColour() : 0;
}

void CMainUI::ShowCustomFalloffPicker(const QObject* opener)
{
    if (!m_pCustomFalloffPicker)
        return;
    // Must come before the opener is recorded: hiding the luminosity picker sets the value
    // instigator to null, and RecordFalloffOpener sets that same one.
    if (IsLuminosityPickerShown())
        HideLuminosityPicker();
    RecordFalloffOpener(opener);
    m_pCustomFalloffPicker->ShowDlg();
    if (m_NodeViews.m_pNodeGuiHandler)
        m_pCustomFalloffPicker->RefreshFromSource(*m_NodeViews.m_pNodeGuiHandler);
}

void CMainUI::UpdateCustomFalloffPicker(const QObject* opener)
{
    RecordFalloffOpener(opener);
    if (m_NodeViews.m_pNodeGuiHandler && IsCustomFalloffPickerShown())
        m_pCustomFalloffPicker->RefreshFromSource(*m_NodeViews.m_pNodeGuiHandler);
}

void CMainUI::HideCustomFalloffPicker()
{
    // Clears the falloff and value instigators together, the pair that showing the picker set.
    RecordFalloffOpener(nullptr);
    if (m_pCustomFalloffPicker)
        m_pCustomFalloffPicker->HideDlg();
}

bool CMainUI::IsCustomFalloffPickerShown() const
{
    return Shown(m_pCustomFalloffPicker);
}

ICurrentNodeColourChange* CMainUI::PickerColourSource(ICurrentNodeColourChange* given) const
{
    // The caller's source wins over the handler. The result is null when neither exists, and the
    // callers test for that.
    return given ? given : m_NodeViews.m_pNodeGuiHandler;
}

void CMainUI::RecordFalloffOpener(const QObject* opener)
{
    if (!m_NodeViews.m_pNodeGuiHandler)
        return;
    // The falloff picker takes over the value instigator as well, which the luminosity picker also
    // uses. That sharing is why each of the two hides the other before recording its own opener.
    m_NodeViews.m_pNodeGuiHandler->SetFalloffInstigator(opener);
    m_NodeViews.m_pNodeGuiHandler->SetValueInstigator(opener);
}

QWidget* CMainUI::GetLuminosityPicker() const
{
    return m_pLuminosityPicker;
}

CColourPickerDlg* CMainUI::GetColourPicker() const
{
    return m_pColourPicker;
}
