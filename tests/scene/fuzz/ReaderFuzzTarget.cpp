// Feeds arbitrary text to the project reader and to the preset reader. Built as a libFuzzer
// target with clang and, in every build, into the corpus replay test.

#include "scene/CLightNodeBase.h"
#include "scene/CSuperLightNodePreset.h"
#include "scene/IGlobalDataController.h"
#include "scene/IGuiLoadProject.h"
#include "scene/ILightNotifier.h"
#include "scene/RUZOrAvaruziVazoridu.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Each notification is dropped, so nothing that happens to a node while a text is read reaches
// past the project. The class exists because the project's constructor takes a notifier.
class CQuietNotifier : public ILightNotifier
{
public:
    void NotifyAreaLightCreated(CLightNodeBase&, eZARIMLightType, bool) override {}
    void NotifyAreaLightDeleted(CLightNodeBase&) override {}
    void CheckForAreaLightNotifyLightTransformed(CLightNodeBase&) override {}
    void CheckForAreaLightNotifyLightPropertyChanged(CLightNodeBase&) override {}
    void UpdateAreaLightVisibility() override {}
};

class CFixedController : public IGlobalDataController
{
public:
    int QueryPresetsDirectory(std::string& path) override
    {
        path = "/presets/";
        return 1;
    }
    int QueryOIIOImageCacheSize(unsigned& megabytes) override
    {
        megabytes = 64;
        return 1;
    }
    int QueryOCIOConfig(std::string& path) override
    {
        path.clear();
        return 1;
    }
    int QuerySmartDollyScale(float& scale) override
    {
        scale = 1.0f;
        return 1;
    }
};

class CSilentGui : public IGuiLoadProject
{
public:
    void InternalProjectLoadError(const char*) override {}
    void InternalProjectNodeLoaded(CLightNodeBase&) override {}
    void InternalProjectRefreshNodeStates() override {}
};

// Declaration order matters here: the project is built from the notifier and the controller, so
// both stand above it. They are constructed first and destroyed after it.
struct CFuzzState
{
    CFuzzState() : m_Project(m_Notifier, m_Controller)
    {
        RUZOrAvaruziVazoridu::SetCurrentProject(&m_Project);
        m_Project.m_vecHostPresets = {{112, "Host", {{12001, "Renderer", true, 90.0f}}}};
    }

    CQuietNotifier m_Notifier;
    CFixedController m_Controller;
    CSilentGui m_Gui;
    RUZOrAvaruziVazoridu m_Project;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first call and shared by all later inputs, so whatever one input leaves in the
    // project has to be cleared before the next is read.
    static CFuzzState state;
    // The copy adds the terminating zero that the raw bytes lack. With a zero byte inside the
    // input, the cursor reader sees the text up to that byte, while ParsePresetText receives the
    // whole string.
    const std::string text(reinterpret_cast<const char*>(data), size);

    RUZOrAvaruziVazoridu& project = state.m_Project;
    project.DeleteAllLightNodes();
    project.PurgeDeletedNodesList();
    project.Reset(RUZOrAvaruziVazoridu::eRF_All);
    const char* cursor = text.c_str();
    project.LoadProjectFromStream(&cursor, state.m_Gui, state.m_Controller, "/projects");
    // The result of the load is not looked at, so saving also runs on a project whose text was
    // refused part of the way through.
    std::string saved;
    project.SaveProjectToStream(saved);

    CSuperLightNodePreset preset(project);
    if (preset.ParsePresetText(text, "/presets/Fuzz.xml"))
        preset.ImportNode();
    return 0;
}
