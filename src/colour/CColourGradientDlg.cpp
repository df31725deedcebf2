/*
 * Puts a colour ramp editor and an OK button in a window and links them to a colour source.
 * Startup must succeed before ShowDlg or RefreshFromSource, which use the editor unchecked. A
 * gradient comes in through RefreshFromSource and goes out through slotGradientUpdated. The picker
 * is attached to the editor, not the source, so a picked colour goes through the selected peg
 * first.
 */
#include "colour/CColourGradientDlg.h"

#include "colour/CColourGradientCtrl.h"
#include "interfaces/IColourPicker.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "kit/CButtonsOK.h"
#include "kit/CZarimGridLayout.h"
#include "kit/ZarimLook.h"

#include <QCloseEvent>

#include <utility>

// The source is only remembered here; its gradient is not read until RefreshFromSource.
CColourGradientDlg::CColourGradientDlg(std::string name, QWidget* parent,
                                       IZarimSettings& settings, IColourCache&, IDidoInfo&,
                                       IProjectNodeAccessor&, IColourPicker& colourPicker,
                                       ICurrentNodeColourChange& source)
    : CZarimDlg(parent,
                Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
                std::move(name) + "_CGD", settings)
    , m_pSource(&source)
    , m_rColourPicker(colourPicker)
    , m_pEditor(nullptr)
    , m_pOk(nullptr)
    , m_pInstigator(nullptr)
{
}

bool CColourGradientDlg::Startup()
{
    // The dialog is its own sync handler, and the true argument disables sync, so the editor never
    // offers it.
    m_pEditor = new CColourGradientCtrl(nullptr, QPoint(0, 0), m_Gradient, &m_rColourPicker,
                                        nullptr, *this, true, CColourGradientCtrl::SS_COLOUR);
    m_pOk = new CButtonsOK(nullptr);
    if (!m_pEditor->Startup("Color Ramp"))
        return false;
    if (!connect(m_pEditor, &CColourGradientCtrl::itemGradientUpdated, this,
                 &CColourGradientDlg::slotGradientUpdated) ||
        !connect(m_pOk, &CButtonsOK::itemOkButtonPressed, this, &CColourGradientDlg::slotOkPressed))
        return false;
    auto* grid = new CZarimGridLayout(this);
    grid->addWidget(m_pEditor, 0, 0);
    grid->addWidget(m_pOk, 1, 0);
    QPalette colours = palette();
    colours.setColor(QPalette::All, QPalette::Window, ZarimLook::WindowBackground());
    setPalette(colours);
    setAutoFillBackground(true);
    setWindowTitle("Color Gradient");
    return true;
}

void CColourGradientDlg::ShowDlg(const QObject* instigator)
{
    // The stored position is applied only to a hidden window, so one already open stays where the
    // user put it.
    if (!isVisible()) {
        QPoint position;
        if (ReadSettings(position))
            move(position);
        show();
    }
    raise();
    m_pInstigator = instigator;
    m_pEditor->SetCurrentDlgInstigator(instigator);
    m_rColourPicker.ShowColourPicker(instigator, m_pEditor);
    update();
}

void CColourGradientDlg::RefreshFromSource(ICurrentNodeColourChange& source)
{
    m_pSource = &source;
    m_pEditor->UpdateGradient(source.AccessCurrentNodeGradient(), true);
    // Showing the picker again ties it to the refreshed editor; a hidden window must not bring it
    // up.
    if (isVisible())
        m_rColourPicker.ShowColourPicker(m_pInstigator, m_pEditor);
}

unsigned long CColourGradientDlg::GetLastUsedGradientPegColour() const
{
    return m_pEditor ? m_pEditor->GetLastUsedGradientPegColour() : 0;
}

void CColourGradientDlg::slotGradientUpdated(CColourGradientCtrl& editor, bool final)
{
    if (m_pSource)
        m_pSource->CurrentNodeGradientColourChange(editor.GetCurrentNodeGradient(), final);
}

void CColourGradientDlg::slotOkPressed()
{
    m_rColourPicker.HideColourPicker();
    done(1);
}

// Goes through close() so that closeEvent also hides the picker.
void CColourGradientDlg::reject()
{
    close();
}

void CColourGradientDlg::closeEvent(QCloseEvent* event)
{
    m_rColourPicker.HideColourPicker();
    // The result is 1 here as it is for OK: changes were sent as they happened, so closing cancels
    // nothing.
    done(1);
    event->accept();
}

bool CColourGradientDlg::SetSyncAvailable(CColourGradientCtrl&, bool)
{
    return false;
}

void CColourGradientDlg::PerformSync(CColourGradientCtrl&, float) {}
