#include "app/CNodeDialogs.h"

#include "kit/CErrorDialog.h"
#include "kit/CTextEntryDlg.h"

CNodeDialogs::CNodeDialogs(QWidget* const& parent, IZarimSettings& settings)
    : m_rParent(parent)
    , m_rSettings(settings)
{
}

std::string CNodeDialogs::GetText(const std::string& title, const std::string& prompt,
                                  const std::string& initial)
{
    std::string dialogTitle = title;
    std::string dialogPrompt = prompt;
    std::string text = initial;
    return CTextEntryDlg::getText(m_rParent, m_rSettings, dialogTitle, dialogPrompt, text);
}

void CNodeDialogs::ShowError(const std::string& text)
{
    CErrorDialog::ShowError(m_rParent, text, CErrorDialog::EDF_CENTRE);
}

INodeDialogs::eChoice CNodeDialogs::ChooseLight(const std::vector<CLightNodeBase*>&,
                                                CLightNodeBase*&)
{
    return eC_Failed;
}
