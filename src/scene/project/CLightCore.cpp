/*
 * Ties the project, its undo history and the OpenColorIO configuration together. Startup needs the
 * shared texture system before it sets attributes and loads the colour configuration. Creating and
 * cloning build a node, hand it to the project settings and then record an undo step, while
 * deleting records the step first. Node lookups hold the node list's mutex, and loading or saving
 * clears the modified mark only on success.
 */
#include "scene/project/CLightCore.h"

#include "core/TaggedText.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/IApplicationDataInterface.h"
#include "scene/shading/IGlobalDataController.h"
#include "scene/shading/OcioConfigFile.h"

#include <OpenColorIO/OpenColorIO.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>

namespace OCIO = OCIO_NAMESPACE;

namespace {

// QueryOCIOConfig's answer when the configuration comes from the OCIO environment variable.
constexpr int g_nOCIOSourceEnvironment = 4;

// Longest name a clone takes; longer or empty names keep the source's name.
constexpr size_t g_nLongestCloneName = 30;

// CreateNode builds a CLNSuperLight for each of these types and returns null for the others.
bool IsCreatableType(eLightNodeTypes type)
{
    switch (type) {
    case eLNT_Ellipse:
    case eLNT_Rectangle:
    case eLNT_Hexagon:
    case eLNT_Photo:
    case eLNT_SunShade:
    case eLNT_SuperLight:
        return true;
    default:
        return false;
    }
}

} // namespace

CLightCore::CLightCore(IApplicationDataInterface& applicationData, ILightNotifier& notifier,
                       IGlobalDataController& globalDataController)
    : m_rApplicationData(applicationData)
    , m_rLightNotifier(notifier)
    , m_rGlobalDataController(globalDataController)
    , m_ProjectSettings(notifier, globalDataController)
{
}

CLightCore::~CLightCore()
{
    // The history is held by raw pointers, so it must be freed here; the project settings, a
    // member, still exist at this point.
    DeleteUndoHistory();
}

bool CLightCore::Startup()
{
    if (AccessTextureCache() == nullptr)
        return false;
    ApplyTextureSystemStartupAttributes(m_rGlobalDataController);
    UpdateOCIOConfig();
    return true;
}

void CLightCore::UpdateOCIOConfig()
{
    std::string path;
    const int source = m_rGlobalDataController.QueryOCIOConfig(path);
    // The file OCIO names when the configuration comes from there.
    const char* environment = std::getenv("OCIO");
    // An unset variable becomes an empty path, because building a std::string from a null pointer
    // is undefined.
    const std::string file =
        source == g_nOCIOSourceEnvironment ? std::string(environment ? environment : "") : path;
    std::string refused;
    const OCIO::ConstConfigRcPtr config = ReadOcioConfigFile(file, refused);
    // The reader's reason in refused goes to the error stream, and the return below skips the
    // normal switch to the new configuration.
    if (!config) {
        std::cerr << "OpenColorIO Error: colour configuration not loaded: " << refused
                  << std::endl;
        // Without a current configuration OpenColorIO would read the one OCIO names itself.
        if (source == g_nOCIOSourceEnvironment)
            OCIO::SetCurrentConfig(OCIO::Config::CreateRaw());
        return;
    }
    OCIO::SetCurrentConfig(config);
}

void CLightCore::GetBasicAppTitleText(std::string& text, bool longForm)
{
    text = m_rApplicationData.GetApplicationName() + " " + m_rApplicationData.GetVersion(longForm);
}

void CLightCore::GetApplicationName(std::string& text)
{
    GetBasicAppTitleText(text, true);
}

int CLightCore::SetForceRenderState(bool on)
{
    // Calls nest: two with true and one with false leave the count at 1.
    m_nForceRenderCount += on ? 1 : -1;
    return m_nForceRenderCount;
}

int CLightCore::LoadProject(const char* text, IGuiLoadProject& load, const std::string& folder)
{
    // The loader gets the address of this local copy, so it can move the cursor without touching
    // the caller's pointer.
    const char* cursor = text;
    const RUZOrAvaruziVazoridu::eLoadProjectResult result =
        m_ProjectSettings.LoadProjectFromStream(&cursor, load, m_rGlobalDataController, folder);
    if (result == RUZOrAvaruziVazoridu::eLPR_Success)
        m_bProjectModified = false;
    return result;
}

bool CLightCore::SaveProject(char** out, unsigned& size)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    // Set before the writing, so a failure leaves the caller with a null buffer and size 0.
    size = 0;
    std::string text;
    if (!m_ProjectSettings.WriteProjectText(text))
        return false;
    *out = new char[text.size() + 1];
    // Copies the terminator as well: a text of 3 characters gives a buffer and a size of 4.
    std::memcpy(*out, text.c_str(), text.size() + 1);
    size = static_cast<unsigned>(text.size() + 1);
    m_bProjectModified = false;
    return true;
}

CLightNodeBase* CLightCore::CreateNode(eLightNodeTypes type, IGuiRefreshTimer& timer)
{
    std::string name;
    // Only the id is used; the generated name is dropped.
    const unsigned id = RUZOrAvaruziVazoridu::GetNewNodeName(name);
    if (!IsCreatableType(type))
        return nullptr;
    auto created = std::make_unique<CLNSuperLight>(type, m_rLightNotifier, m_rGlobalDataController);
    // The raw pointer is kept because AddNode takes over the ownership, after which created is
    // empty.
    CLNSuperLight* node = created.get();
    node->m_nNodeId = id;
    m_ProjectSettings.AddNode(std::move(created));
    // The step is opened and closed back to back, once the node has its id and its place in the
    // project.
    InitialiseNewStateToUndo(UT_NODE_CREATED, node, timer);
    FinaliseNewStateToUndo(UT_NODE_CREATED, node);
    return node;
}

CLightNodeBase* CLightCore::CloneNode(CLightNodeBase& node, IGuiRefreshTimer& timer,
                                      const std::wstring& name)
{
    std::string idName;
    const unsigned id = RUZOrAvaruziVazoridu::GetNewNodeName(idName);
    // Only super lights can be copied, so nodes that CreateNode made with another type are refused
    // here.
    if (node.GetNodeType() != eLNT_SuperLight) {
        std::cerr << "Trying to clone a node we know nothing about!" << std::endl;
        return nullptr;
    }
    auto created =
        std::make_unique<CLNSuperLight>(eLNT_SuperLight, m_rLightNotifier, m_rGlobalDataController);
    CLNSuperLight* clone = created.get();
    clone->InitialiseFromOther(node);
    if (!name.empty() && name.size() <= g_nLongestCloneName)
        clone->UpdateName(name);
    // Set after InitialiseFromOther, so the clone ends up with the new id whatever the copying
    // did.
    clone->m_nNodeId = id;
    m_ProjectSettings.AddNode(std::move(created), node);
    InitialiseNewStateToUndo(UT_NODE_CREATED, clone, timer);
    FinaliseNewStateToUndo(UT_NODE_CREATED, clone);
    return clone;
}

void CLightCore::DeleteNode(CLightNodeBase& node, IGuiRefreshTimer& timer)
{
    // The step is recorded in full before the project settings take the node out.
    InitialiseNewStateToUndo(UT_NODE_DELETED, &node, timer);
    FinaliseNewStateToUndo(UT_NODE_DELETED, &node);
    m_ProjectSettings.DeleteNode(node);
}

CLightNodeBase* CLightCore::LocateNodeFromID(unsigned id)
{
    // The lock covers only the search; the returned pointer is used after it is released.
    std::lock_guard<std::recursive_mutex> lock(m_ProjectSettings.GetNodeListMutex());
    for (CLightNodeBase* node : m_ProjectSettings.GetLightNodes()) {
        if (node->m_nNodeId == id)
            return node;
    }
    return nullptr;
}

int CLightCore::GetLightIndexInList(const CLightNodeBase* node)
{
    std::lock_guard<std::recursive_mutex> lock(m_ProjectSettings.GetNodeListMutex());
    const std::vector<CLightNodeBase*>& nodes = m_ProjectSettings.GetLightNodes();
    const auto at = std::find(nodes.begin(), nodes.end(), node);
    // A result of 0 means either the first node or no match, so it cannot serve as a test for
    // membership.
    return at == nodes.end() ? 0 : static_cast<int>(at - nodes.begin());
}

bool CLightCore::SwapLightNodeItemsOrder(int a, int b)
{
    return m_ProjectSettings.SwapNodes(a, b);
}
