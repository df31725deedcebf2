#pragma once

#include "app/INodeDialogs.h"

#include <QPointer>

class CLightListSelectionDlg;
class INodeHighlight;
class IProjectNodeAccessor;
class IZarimSettings;
class QWidget;

// The standard dialogs of the node commands.
class CNodeDialogs final : public INodeDialogs
{
public:
    // parent is read at each call: the window may come and go.
    CNodeDialogs(QWidget* const& parent, IZarimSettings& settings, INodeHighlight& highlight,
                 IProjectNodeAccessor& accessor);
    ~CNodeDialogs() override;

    std::string GetText(const std::string& title, const std::string& prompt,
                        const std::string& initial) override;
    void ShowError(const std::string& text) override;
    // "Light Selection", made on first use and refilled later.
    eChoice ChooseLight(const std::vector<CLightNodeBase*>& candidates,
                        CLightNodeBase*& chosen) override;

private:
    QWidget* const& m_rParent;
    IZarimSettings& m_rSettings;
    INodeHighlight& m_rHighlight;
    IProjectNodeAccessor& m_rAccessor;
    // Goes with its parent window.
    QPointer<CLightListSelectionDlg> m_pSelection;
};
