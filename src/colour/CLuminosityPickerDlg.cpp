/*
 * Runs a small tool window around a grey-value bar and a close button. Startup builds both
 * children and has to come before a refresh can have an effect. Closing by key, title bar or
 * button is reported to the picker, while ShowWindowAndChildren does the showing and hiding and
 * keeps the window position in the settings.
 */
#include "colour/CLuminosityPickerDlg.h"

#include "colour/CGrayScaleControl.h"
#include "interfaces/ILuminosityPicker.h"
#include "kit/CButtonsClose.h"
#include "kit/ZarimLook.h"

#include <utility>

namespace {

// The corners are inclusive, so the bar is 460 x 50 pixels.
const QRect g_rcBar(QPoint(0, 0), QPoint(459, 49));
const int g_nSpaceBelow = 10;

} // namespace

CLuminosityPickerDlg::CLuminosityPickerDlg(std::string windowName, QWidget* parent,
                                           IZarimSettings& settings, IDisplayValueScaler& scaler,
                                           ILuminosityPicker& picker)
    : CZarimDlg(parent,
                Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
                std::move(windowName), settings)
    , m_rPicker(picker)
    , m_rScaler(scaler)
    , m_pGrayScale(nullptr)
    , m_pClose(nullptr)
{
    QPalette colours = palette();
    colours.setColor(QPalette::All, QPalette::Window, ZarimLook::WindowBackground());
    setPalette(colours);
    setAutoFillBackground(true);
}

bool CLuminosityPickerDlg::Startup(ICurrentNodeColourChange& source)
{
    m_pClose = new CButtonsClose(this);
    m_pClose->move(0, 0);
    m_pGrayScale = new CGrayScaleControl(this, g_rcBar, source, m_rScaler, false);
    if (!connect(m_pClose, &CButtonsClose::itemCloseButtonPressed, this,
                 &CLuminosityPickerDlg::slotCloseButtonPressed))
        return false;
    // The window takes the size that covers both children, plus a strip below them.
    const QRect bounds = m_pClose->geometry().united(m_pGrayScale->geometry());
    resize(bounds.width(), bounds.height() + g_nSpaceBelow);
    setWindowTitle("Luminosity");
    return m_pGrayScale->Startup();
}

void CLuminosityPickerDlg::RefreshFromSource(ICurrentNodeColourChange& source)
{
    // There is no bar before Startup, and a refresh is then ignored.
    if (m_pGrayScale)
        m_pGrayScale->RefreshFromSource(source);
}

void CLuminosityPickerDlg::ShowWindowAndChildren(bool show)
{
    if (show) {
        // A shown picker stays where the user has it.
        if (!isVisible()) {
            QPoint position;
            // Without a stored position the window is shown wherever it already is.
            if (ReadSettings(position))
                move(position);
            this->show();
        }
        raise();
    } else if (isVisible()) {
        // Only a visible window stores its position, so hiding twice does not write it again.
        WriteSettings(pos());
        hide();
    }
}

void CLuminosityPickerDlg::reject()
{
    // Goes through close so that closeEvent runs and the picker is told.
    close();
}

void CLuminosityPickerDlg::closeEvent(QCloseEvent* event)
{
    CZarimDlg::closeEvent(event);
    m_rPicker.HideLuminosityPicker();
}

void CLuminosityPickerDlg::slotCloseButtonPressed()
{
    m_rPicker.HideLuminosityPicker();
}
