#pragma once

#include "LightNodeFakes.h"

#include "scene/project/IGuiLoadProject.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "core/TaggedText.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

// Records what the project reader tells the GUI.
class CFakeGuiLoadProject : public IGuiLoadProject
{
public:
    void InternalProjectLoadError(const char* text) override { m_vecErrors.push_back(text); }
    void InternalProjectNodeLoaded(CLightNodeBase& node) override
    {
        m_vecLoaded.push_back(&node);
    }
    void InternalProjectRefreshNodeStates() override { ++m_nRefreshes; }

    std::vector<std::string> m_vecErrors;
    std::vector<CLightNodeBase*> m_vecLoaded;
    int m_nRefreshes = 0;
};

// Answers a presets folder of the test's choice.
class CFakeProjectDataController : public CFakeGlobalDataController
{
public:
    int QueryPresetsDirectory(std::string& path) override
    {
        path = m_strPresetsDirectory;
        return 1;
    }

    std::string m_strPresetsDirectory;
};

// A project with fake controller interfaces, registered as the current project while it lives.
class CTestProject
{
public:
    CTestProject() : m_Project(m_Notifier, m_Controller)
    {
        RUZOrAvaruziVazoridu::SetCurrentProject(&m_Project);
    }

    // Reads a whole document after resetting the project as the controller does.
    RUZOrAvaruziVazoridu::eLoadProjectResult Load(const std::string& text,
                                                  const std::string& folder = "/projects")
    {
        m_Project.DeleteAllLightNodes();
        m_Project.Reset(RUZOrAvaruziVazoridu::eRF_All);
        m_Gui = CFakeGuiLoadProject();
        const char* cursor = text.c_str();
        return m_Project.LoadProjectFromStream(&cursor, m_Gui, m_Controller, folder);
    }

    CFakeLightNotifier m_Notifier;
    CFakeProjectDataController m_Controller;
    CFakeGuiLoadProject m_Gui;
    RUZOrAvaruziVazoridu m_Project;
};

// A document of the project's current settings and nodes, as the controller's writer makes it.
inline std::string ProjectDocument(RUZOrAvaruziVazoridu& project)
{
    std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    std::string text = "<?xml version=\"1.0\"?>\n";
    WriteNodeStart(text, "ZARIMProject");
    project.SaveProjectToStream(text);
    for (CLightNodeBase* node : project.GetLightNodes())
        node->SaveProjectToStream(text);
    WriteNodeStop(text, "ZARIMProject");
    return text;
}

// Replaces the first element of name in a document by the given element text (empty removes
// it); the element must be there.
inline std::string WithElement(std::string text, const std::string& name,
                               const std::string& replacement)
{
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">\n";
    const size_t start = text.find(open);
    const size_t end = text.find(close, start);
    if (start == std::string::npos || end == std::string::npos)
        throw std::runtime_error("no element " + name);
    return text.replace(start, end + close.size() - start, replacement);
}

inline std::string WithValue(const std::string& text, const std::string& name,
                             const std::string& value)
{
    return WithElement(text, name, "<" + name + ">" + value + "</" + name + ">\n");
}

inline std::string Without(const std::string& text, const std::string& name)
{
    return WithElement(text, name, "");
}
