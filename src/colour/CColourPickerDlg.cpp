/*
 * Coordinates the gamut control, the strip and three matcher dialogs. A strip click closes the
 * open matcher and shows the chosen one; picks come back through the controller overrides and go
 * to the gamut control, which updates its colour and tells the source. The gamut control's button
 * and the window's own close both end at m_rPicker.HideColourPicker(). These paths share
 * m_pCurrentMatcher, null when no matcher is open, and Startup() has to succeed before they are
 * used.
 */
#include "colour/CColourPickerDlg.h"

#include "colour/CColourMatcherImageDlg.h"
#include "colour/CColourMatcherKelvinDlg.h"
#include "colour/CColourMatcherNumericDlg.h"
#include "colour/CColourMatcherToolStrip.h"
#include "interfaces/IColourPicker.h"

#include <Imath/ImathColorAlgo.h>

#include <utility>

CColourPickerDlg::CColourPickerDlg(std::string windowName, QWidget* parent,
                                   IZarimSettings& settings, IColourCache& cache,
                                   IColourPicker& picker, IDidoInfo& dido,
                                   CColourSpacePickerCtrl::eDlgButtons buttons,
                                   IProjectNodeAccessor& nodes)
    : CZarimDlg(parent,
                Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
                std::move(windowName), settings)
    , m_pToolStrip(nullptr)
    , m_pGamut(nullptr)
    , m_rCache(cache)
    , m_rPicker(picker)
    , m_rDido(dido)
    , m_pCurrentMatcher(nullptr)
    , m_eButtons(buttons)
    , m_rNodes(nodes)
    , m_pKelvin(nullptr)
    , m_pNumeric(nullptr)
    , m_pImage(nullptr)
{
}

bool CColourPickerDlg::Startup()
{
    IZarimSettings& settings = *m_pSettings;
    // The suffixes give the matchers distinct window names under this dialog's own; *this is the
    // controller they report to.
    m_pKelvin = new CColourMatcherKelvinDlg(m_strWindowName + "CP_K", this, settings, *this);
    m_pNumeric = new CColourMatcherNumericDlg(m_strWindowName + "CP_N", this, settings, *this);
    m_pImage = new CColourMatcherImageDlg(m_strWindowName + "CP_I", this, settings, *this);
    if (!m_pKelvin->Startup() || !m_pNumeric->Startup() || !m_pImage->Startup())
        return false;

    m_pToolStrip = new CColourMatcherToolStrip(this, QPoint(0, 0));
    m_pGamut = new CColourSpacePickerCtrl(this, QPoint(0, 0), m_rCache, m_eButtons);
    if (!connect(m_pToolStrip, &CColourMatcherToolStrip::itemMatcherImageClicked, this,
                 &CColourPickerDlg::slotMatcherImageClicked) ||
        !connect(m_pToolStrip, &CColourMatcherToolStrip::itemMatcherNumericClicked, this,
                 &CColourPickerDlg::slotMatcherNumericClicked) ||
        !connect(m_pToolStrip, &CColourMatcherToolStrip::itemMatcherKelvinClicked, this,
                 &CColourPickerDlg::slotMatcherKelvinClicked) ||
        !connect(m_pGamut, &CColourSpacePickerCtrl::itemDialogClosed, this,
                 &CColourPickerDlg::slotDialogClosed))
        return false;
    if (!m_pToolStrip->Startup() || !m_pGamut->Startup())
        return false;

    // Both children take their final size in their own Startup(), so the layout is measured after
    // it. The union of the two rectangles starts at (0, 0), so its size is the window size.
    m_pGamut->move(m_pToolStrip->width(), 0);
    const QRect bounds = m_pToolStrip->geometry() | m_pGamut->geometry();
    resize(bounds.size());
    setMinimumSize(bounds.size());
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(38, 38, 36));
    setPalette(background);
    setAutoFillBackground(true);
    setWindowTitle(QStringLiteral("Color Picker"));
    return true;
}

void CColourPickerDlg::RefreshFromSource(ICurrentNodeColourChange& source)
{
    m_pGamut->RefreshFromSource(source);
    RefreshCurrentMatcherTool();
}

void CColourPickerDlg::RefreshFromSource()
{
    m_pGamut->RefreshFromSource();
    RefreshCurrentMatcherTool();
}

void CColourPickerDlg::ShowWindowAndChildren(bool show)
{
    if (show) {
        // The saved position is read only when going from hidden to shown; showing a visible
        // window again leaves it where the user moved it and just raises it.
        if (!isVisible()) {
            QPoint position;
            if (ReadSettings(position))
                move(position);
            this->show();
        }
        raise();
    } else if (isVisible()) {
        WriteSettings(pos());
        hide();
    }
    if (!m_pCurrentMatcher) {
        m_pGamut->ResetGamutLimit();
        return;
    }
    // Hiding leaves m_pCurrentMatcher set, so the same matcher returns when the picker is shown
    // again.
    m_pCurrentMatcher->ShowDlg(show);
    if (show)
        m_pCurrentMatcher->Refresh();
}

void CColourPickerDlg::RefreshCurrentMatcherTool()
{
    if (m_pCurrentMatcher)
        m_pCurrentMatcher->Refresh();
}

void CColourPickerDlg::CloseCurrentMatcherTool()
{
    CloseCurrentColourMatcher();
}

void CColourPickerDlg::SetCurrentMatcherTool(CColourMatcherBaseDlg* matcher)
{
    // Closing first keeps to one open matcher and lifts the gamut limit. A null matcher therefore
    // just closes.
    CloseCurrentColourMatcher();
    m_pCurrentMatcher = matcher;
    if (m_pCurrentMatcher)
        m_pCurrentMatcher->ShowDlg(true);
}

void CColourPickerDlg::OpenMatcher(CColourMatcherBaseDlg* matcher)
{
    SetCurrentMatcherTool(matcher);
    RefreshCurrentMatcherTool();
}

void CColourPickerDlg::slotMatcherImageClicked()
{
    OpenMatcher(m_pImage);
}

void CColourPickerDlg::slotMatcherNumericClicked()
{
    // The gamut control holds HSV and SetColour() takes RGB, hence the conversion. It comes before
    // OpenMatcher() so that the boxes hold the new colour when the dialog appears.
    m_pNumeric->SetColour(Imath::hsv2rgb(m_pGamut->GetCurrentColour()));
    OpenMatcher(m_pNumeric);
}

void CColourPickerDlg::slotMatcherKelvinClicked()
{
    OpenMatcher(m_pKelvin);
}

void CColourPickerDlg::slotDialogClosed()
{
    m_rPicker.HideColourPicker();
}

void CColourPickerDlg::reject()
{
    // Escape reaches a Qt dialog as reject(), which by default hides it without a close event;
    // close() leads through closeEvent(), so the owner is told.
    close();
}

void CColourPickerDlg::closeEvent(QCloseEvent* event)
{
    CZarimDlg::closeEvent(event);
    m_rPicker.HideColourPicker();
}

void CColourPickerDlg::CloseCurrentColourMatcher()
{
    if (!m_pCurrentMatcher)
        return;
    m_pGamut->ResetGamutLimit();
    // The member is cleared before the dialog is hidden: should hiding it lead back here, the null
    // check above ends the call.
    CColourMatcherBaseDlg* matcher = m_pCurrentMatcher;
    m_pCurrentMatcher = nullptr;
    matcher->ShowDlg(false);
}

void CColourPickerDlg::ColourSelected(const Imath::V3f& hsv)
{
    // Selected passes a final change to the source, whereas ColourUpdated() passes a provisional
    // one.
    m_pGamut->ColourSelected(hsv);
}

void CColourPickerDlg::ColourSelected(unsigned long colour)
{
    m_pGamut->ColourSelected(colour);
}

void CColourPickerDlg::ColourUpdated(const Imath::V3f& hsv)
{
    m_pGamut->UpdateColour(hsv);
}

void CColourPickerDlg::ColourUpdated(unsigned long colour)
{
    m_pGamut->UpdateColour(colour);
}

void CColourPickerDlg::LimitGamut(const CHSVUsage& usage, eGamutView view, float threshold)
{
    m_pGamut->LimitGamut(usage, view, threshold);
}

void CColourPickerDlg::UpdateGamut(float threshold)
{
    m_pGamut->UpdateGamut(threshold);
}
