#pragma once

#include "app/INodeDialogs.h"

class IZarimSettings;
class QWidget;

// The standard dialogs of the node commands. The light selection dialog is not available, so
// a choice among several lights fails.
class CNodeDialogs final : public INodeDialogs
{
public:
    // parent is read at each call: the window may come and go.
    CNodeDialogs(QWidget* const& parent, IZarimSettings& settings);

    std::string GetText(const std::string& title, const std::string& prompt,
                        const std::string& initial) override;
    void ShowError(const std::string& text) override;
    eChoice ChooseLight(const std::vector<CLightNodeBase*>& candidates,
                        CLightNodeBase*& chosen) override;

private:
    QWidget* const& m_rParent;
    IZarimSettings& m_rSettings;
};
