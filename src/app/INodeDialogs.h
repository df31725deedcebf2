#pragma once

#include <string>
#include <vector>

class CLightNodeBase;

// The dialogs the node commands open.
class INodeDialogs
{
public:
    enum eChoice
    {
        eC_Failed = -1,
        eC_Cancelled = 0,
        eC_Accepted = 1
    };

    virtual ~INodeDialogs() = default;

    // The entered text; empty when cancelled. The initial and the entered text are UTF-8, and
    // so is the text of an error.
    virtual std::string GetText(const std::string& title, const std::string& prompt,
                                const std::string& initial) = 0;
    virtual void ShowError(const std::string& text) = 0;
    // Lets the user pick one of several lights under a click; chosen is set when accepted.
    virtual eChoice ChooseLight(const std::vector<CLightNodeBase*>& candidates,
                                CLightNodeBase*& chosen) = 0;
};
