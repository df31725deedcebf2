// Feeds arbitrary text to the project reader and to the preset reader. Built as a libFuzzer
// target with clang and, in every build, into the corpus replay test.

#include "ProjectFakes.h"

#include "scene/project/CSuperLightNodePreset.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct CFuzzState
{
    CFuzzState()
    {
        m_Test.m_Controller.m_strPresetsDirectory = "/presets/";
        m_Test.m_Project.m_vecHostPresets = {{112, "Host", {{12001, "Renderer", true, 90.0f}}}};
    }

    CTestProject m_Test;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFuzzState state;
    const std::string text(reinterpret_cast<const char*>(data), size);

    RUZOrAvaruziVazoridu& project = state.m_Test.m_Project;
    project.DeleteAllLightNodes();
    project.PurgeDeletedNodesList();
    state.m_Test.m_Notifier.Reset(); // its counts would overflow over a long run
    state.m_Test.Load(text);
    std::string saved;
    project.SaveProjectToStream(saved);

    CSuperLightNodePreset preset(project);
    if (preset.ParsePresetText(text, "/presets/Fuzz.xml"))
        preset.ImportNode();
    return 0;
}
