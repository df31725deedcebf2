/*
 * Asks the node commands' questions and shows their errors over the current main window. Text and
 * error dialogs are made per call, while the light selection is kept and refilled. The object
 * holds references only, so the settings, highlight, accessor and the parent pointer itself must
 * outlive it.
 */
#include "app/CNodeDialogs.h"

#include "kit/CErrorDialog.h"
#include "kit/CTextEntryDlg.h"
#include "kit/ZarimText.h"
#include "panels/CLightListSelectionDlg.h"

CNodeDialogs::CNodeDialogs(QWidget* const& parent, IZarimSettings& settings,
                           INodeHighlight& highlight, IProjectNodeAccessor& accessor)
    : m_rParent(parent)
    , m_rSettings(settings)
    , m_rHighlight(highlight)
    , m_rAccessor(accessor)
{
}

// If the parent window has already deleted the dialog, the QPointer is null and the delete does
// nothing.
CNodeDialogs::~CNodeDialogs()
{
    delete m_pSelection.data();
}

std::string CNodeDialogs::GetText(const std::string& title, const std::string& prompt,
                                  const std::string& initial)
{
    return CTextEntryDlg::getUnicodeText(m_rParent, m_rSettings, title, prompt,
                                         QString::fromStdString(initial))
        .toStdString();
}

void CNodeDialogs::ShowError(const std::string& text)
{
    // The message box shows 8-bit text as Latin-1.
    CErrorDialog::ShowError(m_rParent, ZarimString(QString::fromStdString(text)),
                            CErrorDialog::EDF_CENTRE);
}

INodeDialogs::eChoice CNodeDialogs::ChooseLight(const std::vector<CLightNodeBase*>& candidates,
                                                CLightNodeBase*& chosen)
{
    if (!m_pSelection) {
        auto* dialog = new CLightListSelectionDlg("MW", m_rParent, m_rSettings, m_rHighlight,
                                                  m_rAccessor, candidates);
        // m_pSelection is set only after a successful start, so a failure leaves it null and the
        // next call tries again.
        if (!dialog->Startup()) {
            qCritical("Failed to create the light selection dialog");
            delete dialog;
            return eC_Failed;
        }
        m_pSelection = dialog;
    } else {
        m_pSelection->UpdateList(candidates);
    }
    // exec runs an event loop in which the dialog may be destroyed; this pointer then turns null.
    QPointer<CLightListSelectionDlg> dialog = m_pSelection;
    const int result = dialog->exec();
    if (!dialog || result != 1 || dialog->GetChosenNode() == nullptr)
        return eC_Cancelled;
    chosen = dialog->GetChosenNode();
    return eC_Accepted;
}
