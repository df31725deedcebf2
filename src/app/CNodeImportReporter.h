#pragma once

#include "scene/project/IGuiLoadProject.h"

#include <functional>
#include <string>

// What the project reader reports while it imports one node record: the node gets its light-list
// row; errors are shown.
class CNodeImportReporter final : public IGuiLoadProject
{
public:
    CNodeImportReporter(std::function<void(CLightNodeBase&)> nodeLoaded,
                        std::function<void(const std::string&)> error);

    void InternalProjectLoadError(const char* text) override;
    void InternalProjectNodeLoaded(CLightNodeBase& node) override;
    void InternalProjectRefreshNodeStates() override {}

private:
    std::function<void(CLightNodeBase&)> m_fnNodeLoaded;
    std::function<void(const std::string&)> m_fnError;
};
