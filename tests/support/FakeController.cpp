/*
 * Stands in for the studio's controller in tests: most calls do no work and only log their name
 * and arguments as one text, such as "UpdateCanvas(1,0)". Count and CallsOf then search the texts
 * in m_vecCalls. Where callers need an answer, it comes from plain members such as the nodes, the
 * settings map and the directories, or is a fixed value. The canvas, the sliders and the current
 * node all open and close undo steps on the same counters, so a test can see whether the steps
 * balance. Render requests are logged but make no job.
 */
#include "FakeController.h"

#include "core/ZarimDllTypes.h"
#include "kit/CZarimDockingWidget.h"
#include "scene/lightnode/CLightNodeBase.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QScrollArea>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{
// A C string passed to Arg would convert to bool and come here, giving "1" for its text, so the
// callers below put texts into the list directly.
std::string Arg(bool value)
{
    return value ? "1" : "0";
}

std::string Arg(int value)
{
    return std::to_string(value);
}

// Without this overload an unsigned argument would be ambiguous between bool, int and float.
std::string Arg(unsigned value)
{
    return std::to_string(value);
}

// Six significant digits without trailing zeros: 1.0 gives "1" and 0.1234567 gives "0.123457". The
// float settings are stored through this too, with the same rounding.
std::string Arg(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// Nodes are logged by id, so a test can tell which node a call was about.
std::string Node(const CLightNodeBase* node)
{
    return node ? std::to_string(node->m_nNodeId) : "null";
}

// An address differs from run to run and cannot be compared with an expected text, so only null or
// not null is logged.
std::string Object(const void* object)
{
    return object ? "obj" : "null";
}

// Joins the arguments with commas and no spaces: "RotateStep(1,-2)", or "UpdateLightList()"
// without any. Tests compare these texts and CallsOf cuts them at the parenthesis, so a change of
// format reaches both.
std::string Call(const char* name, std::initializer_list<std::string> args = {})
{
    std::string entry = std::string(name) + "(";
    bool first = true;
    for (const std::string& arg : args) {
        if (!first)
            entry += ",";
        entry += arg;
        first = false;
    }
    return entry + ")";
}
} // namespace

CFakeController::CFakeController() = default;

CFakeController::~CFakeController()
{
    // A dock may already be gone, deleted by its parent window for one. Its QPointer is then null,
    // and deleting null does nothing.
    for (const QPointer<QDockWidget>& dock : m_vecDocks)
        delete dock.data();
}

// Matches the start of the text, so "UpdateLightList" also counts
// "UpdateLightListNodeThumbnail(3)"; with the parenthesis, "UpdateLightList(" counts the one
// method. Arguments can be part of the prefix, and an empty prefix counts every call.
int CFakeController::Count(const std::string& prefix) const
{
    return static_cast<int>(std::count_if(m_vecCalls.begin(), m_vecCalls.end(),
                                          [&](const std::string& call) {
                                              return call.compare(0, prefix.size(), prefix) == 0;
                                          }));
}

// Compares whole names, unlike Count, and keeps the calls with their arguments in the order they
// were made, repeats included. This lets a test check the order among a few methods and ignore the
// rest.
std::vector<std::string> CFakeController::CallsOf(const std::vector<std::string>& names) const
{
    std::vector<std::string> calls;
    for (const std::string& call : m_vecCalls) {
        const std::string name = call.substr(0, call.find('('));
        if (std::find(names.begin(), names.end(), name) != names.end())
            calls.push_back(call);
    }
    return calls;
}

// Clears the undo counters but not the logged calls. A canvas or node step still open at this
// point is forgotten, so closing it later takes the depth to -1.
void CFakeController::ResetUndo()
{
    m_bSliderStepOpen = false;
    m_nUndoDepth = 0;
    m_nUndoStepsClosed = 0;
    m_nMaxUndoDepth = 0;
}

// The maximum stays after the steps are closed: a value of 2 shows that one step was opened inside
// another.
void CFakeController::OpenUndo()
{
    ++m_nUndoDepth;
    m_nMaxUndoDepth = std::max(m_nMaxUndoDepth, m_nUndoDepth);
}

// The depth is not held at zero, so a close without an open shows as -1. It still counts as a
// closed step.
bool CFakeController::CloseUndo()
{
    --m_nUndoDepth;
    ++m_nUndoStepsClosed;
    return true;
}

// --- ICanvasHandler ---

void CFakeController::CanvasPropertyChanged(ePropChangeOriginator originator, bool flag)
{
    Log(Call("CanvasPropertyChanged", {Arg(static_cast<int>(originator)), Arg(flag)}));
}

void CFakeController::CanvasInitialiseUndo(eUndoType type)
{
    // The type is logged only. Opening with one type and closing with another still balances the
    // depth, so a test of the types must read the texts.
    Log(Call("CanvasInitialiseUndo", {Arg(static_cast<int>(type))}));
    OpenUndo();
}

void CFakeController::CanvasFinaliseUndo(eUndoType type)
{
    Log(Call("CanvasFinaliseUndo", {Arg(static_cast<int>(type))}));
    CloseUndo();
}

void CFakeController::CanvasUpdateComplete()
{
    Log(Call("CanvasUpdateComplete"));
}

void CFakeController::LiveCardUpdateComplete(CLiveRenderSettingsAreaLight&)
{
    Log(Call("LiveCardUpdateComplete"));
}

void CFakeController::LiveUpdateComplete()
{
    Log(Call("LiveUpdateComplete"));
}

void CFakeController::CanvasLightNodeSelected(int nodeId)
{
    Log(Call("CanvasLightNodeSelected", {Arg(nodeId)}));
}

void CFakeController::UpdateCanvas(bool refreshProperties, bool refreshPreviews)
{
    Log(Call("UpdateCanvas", {Arg(refreshProperties), Arg(refreshPreviews)}));
}

void CFakeController::RefreshCanvas()
{
    Log(Call("RefreshCanvas"));
}

// --- The pickers ---

void CFakeController::ShowPicker(bool& shown, const char* name, const QObject* opener,
                                 ICurrentNodeColourChange* source)
{
    // The name is that of the public method, so the log reads as if that method had written it.
    // The flag passed in is the one of the picker being shown.
    Log(Call(name, {Object(opener), Object(source)}));
    shown = true;
    // One opener and one source serve all the pickers, so showing a second picker replaces those
    // of the first.
    m_pLastOpener = opener;
    m_pLastSource = source;
}

void CFakeController::ShowColourPicker(const QObject* opener, ICurrentNodeColourChange* source)
{
    ShowPicker(m_bColourPickerShown, "ShowColourPicker", opener, source);
}

// Takes the new opener and source but leaves the shown flag alone: updating a hidden picker does
// not show it.
void CFakeController::UpdateColourPicker(const QObject* opener, ICurrentNodeColourChange* source)
{
    Log(Call("UpdateColourPicker", {Object(opener), Object(source)}));
    m_pLastOpener = opener;
    m_pLastSource = source;
}

void CFakeController::HideColourPicker()
{
    Log(Call("HideColourPicker"));
    // The last opener and source stay, so a test can still read them after the picker is hidden.
    m_bColourPickerShown = false;
}

void CFakeController::ShowLuminosityPicker(const QObject* opener,
                                           ICurrentNodeColourChange* source)
{
    ShowPicker(m_bLuminosityPickerShown, "ShowLuminosityPicker", opener, source);
}

void CFakeController::UpdateLuminosityPicker(const QObject* opener,
                                             ICurrentNodeColourChange* source)
{
    Log(Call("UpdateLuminosityPicker", {Object(opener), Object(source)}));
    m_pLastOpener = opener;
    m_pLastSource = source;
}

void CFakeController::HideLuminosityPicker()
{
    Log(Call("HideLuminosityPicker"));
    m_bLuminosityPickerShown = false;
}

// This picker has no colour source, so null is passed on: the text becomes
// "ShowColourGradientPicker(obj,null)" and the last source is cleared. The update below logs the
// opener alone and leaves the last source as it was.
void CFakeController::ShowColourGradientPicker(const QObject* opener)
{
    ShowPicker(m_bColourGradientPickerShown, "ShowColourGradientPicker", opener, nullptr);
}

void CFakeController::UpdateColourGradientPicker(const QObject* opener)
{
    Log(Call("UpdateColourGradientPicker", {Object(opener)}));
    m_pLastOpener = opener;
}

void CFakeController::HideColourGradientPicker()
{
    Log(Call("HideColourGradientPicker"));
    m_bColourGradientPickerShown = false;
}

void CFakeController::ShowCustomFalloffPicker(const QObject* opener)
{
    // Null stands for the source here too, so this entry has two arguments while the update's has
    // one.
    ShowPicker(m_bCustomFalloffPickerShown, "ShowCustomFalloffPicker", opener, nullptr);
}

void CFakeController::UpdateCustomFalloffPicker(const QObject* opener)
{
    Log(Call("UpdateCustomFalloffPicker", {Object(opener)}));
    m_pLastOpener = opener;
}

void CFakeController::HideCustomFalloffPicker()
{
    Log(Call("HideCustomFalloffPicker"));
    m_bCustomFalloffPickerShown = false;
}

// --- IColourCache ---

const Imath::V3f* CFakeController::GetCachedColour(unsigned slot)
{
    // Points into the array itself, so a pointer taken earlier shows a colour set later in the
    // same slot. A slot past the end gives null.
    return slot < kSlotCount ? &m_aCachedColours[slot] : nullptr;
}

void CFakeController::SetCachedColour(unsigned slot, const Imath::V3f& hsv)
{
    // Logged before the range check, so a call with a slot past the end is listed although nothing
    // is stored. The colour is not part of the text.
    Log(Call("SetCachedColour", {Arg(slot)}));
    if (slot < kSlotCount)
        m_aCachedColours[slot] = hsv;
}

// --- IMainInterface ---

QDockWidget* CFakeController::CreateDockableWindow(const char* title,
                                                   CZarimDockingWidget* content,
                                                   Qt::DockWidgetArea area,
                                                   QDockWidget* tabifyWith)
{
    // Logged first, so a call that is refused for a null title or content is listed too.
    Log(Call("CreateDockableWindow", {title ? title : "null"}));
    if (title == nullptr || content == nullptr)
        return nullptr;
    auto* dock = new QDockWidget(title, m_pDockHost);
    // Named by its title, so a test can find the dock with findChild.
    dock->setObjectName(title);
    // The scroll area takes ownership of the content and the dock that of the scroll area, so
    // deleting the dock deletes all three.
    auto* scroll = new QScrollArea();
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    dock->setWidget(scroll);
    // The area counts only when there is no dock to tabify with. Without a host window the dock
    // has no parent and is left to the destructor above.
    if (m_pDockHost != nullptr) {
        if (tabifyWith != nullptr)
            m_pDockHost->tabifyDockWidget(tabifyWith, dock);
        else
            m_pDockHost->addDockWidget(area, dock);
    }
    // Added after the null checks, so the list holds only docks that were made.
    m_vecDocks.emplace_back(dock);
    return dock;
}

void CFakeController::UpdateLightCam(CLightNodeBase* node)
{
    Log(Call("UpdateLightCam", {Node(node)}));
}

void CFakeController::UpdateNodePreview(CLightNodeBase* node, bool repaintOnly)
{
    // A null node is logged as "null" here and in the calls below, so passing none is something a
    // test can expect.
    Log(Call("UpdateNodePreview", {Node(node), Arg(repaintOnly)}));
}

void CFakeController::UpdateLightListNodeThumbnail(CLightNodeBase* node)
{
    Log(Call("UpdateLightListNodeThumbnail", {Node(node)}));
}

void CFakeController::UpdateCurrentlySelectedNode(CLightNodeBase* node)
{
    Log(Call("UpdateCurrentlySelectedNode", {Node(node)}));
}

void CFakeController::ForcePreviewRefresh(CLightNodeBase* node)
{
    Log(Call("ForcePreviewRefresh", {Node(node)}));
}

void CFakeController::UpdateLightList()
{
    Log(Call("UpdateLightList"));
}

void CFakeController::UpdateTitleText()
{
    Log(Call("UpdateTitleText"));
}

// --- INodeGeometryChange ---

void CFakeController::ScaleAspectLockedStep(int steps)
{
    // The scale, rotation and luminosity calls change no node. A test sees the step, with its
    // sign, as the control sent it.
    Log(Call("ScaleAspectLockedStep", {Arg(steps)}));
}

void CFakeController::ScaleWidthStep(int steps)
{
    Log(Call("ScaleWidthStep", {Arg(steps)}));
}

void CFakeController::ScaleHeightStep(int steps)
{
    Log(Call("ScaleHeightStep", {Arg(steps)}));
}

void CFakeController::RotateStep(eRotations axis, int steps)
{
    Log(Call("RotateStep", {Arg(static_cast<unsigned>(axis)), Arg(steps)}));
}

void CFakeController::RotateDelta(eRotations axis, float radians)
{
    // The angle is rounded by the text: a quarter turn of 1.5707964 is logged as "1.5708".
    Log(Call("RotateDelta", {Arg(static_cast<unsigned>(axis)), Arg(radians)}));
}

void CFakeController::ResetRotations()
{
    Log(Call("ResetRotations"));
}

void CFakeController::LuminosityStep(int steps)
{
    Log(Call("LuminosityStep", {Arg(steps)}));
}

void CFakeController::SmartDollyStep(int steps)
{
    Log(Call("SmartDollyStep", {Arg(steps)}));
}

void CFakeController::ChangesComplete()
{
    Log(Call("ChangesComplete"));
}

// --- IPresetHandler ---

void CFakeController::CreateNodeFromPreset(const std::string& presetKey)
{
    Log(Call("CreateNodeFromPreset", {presetKey}));
}

void CFakeController::CreateNodeFromPreset(const std::string& presetKey, float latitude,
                                           float longitude)
{
    // Both overloads log the same name and differ in the number of arguments:
    // "CreateNodeFromPreset(key)" against "CreateNodeFromPreset(key,0.5,1)". CallsOf returns the
    // two kinds together.
    Log(Call("CreateNodeFromPreset", {presetKey, Arg(latitude), Arg(longitude)}));
}

// --- IProjectNodeAccessor ---

int CFakeController::GetNodeCount()
{
    return static_cast<int>(m_vecNodes.size());
}

// Takes a position in the list, while the two methods below take the id this one gives. Outside
// the list it answers false and leaves id as it was.
bool CFakeController::GetNodeId(int index, int& id)
{
    if (index < 0 || index >= GetNodeCount())
        return false;
    id = static_cast<int>(m_vecNodes[static_cast<size_t>(index)]->m_nNodeId);
    return true;
}

bool CFakeController::GetNodeName(int id, std::string& name)
{
    CLightNodeBase* node = GetNode(id);
    if (node == nullptr)
        return false;
    // The node's name is a wide string; toStdString gives it as UTF-8.
    name = QString::fromWCharArray(node->GetName()).toStdString();
    return true;
}

// Searches from the front, so with two nodes of the same id the first is found. An unknown id
// gives null, which GetNodeName turns into false.
CLightNodeBase* CFakeController::GetNode(int id)
{
    for (CLightNodeBase* node : m_vecNodes)
        if (static_cast<int>(node->m_nNodeId) == id)
            return node;
    return nullptr;
}

// --- IUndoContainer ---

void CFakeController::InitialiseNewStateToUndoCurrentNode(eUndoType type)
{
    Log(Call("InitialiseNewStateToUndoCurrentNode", {Arg(static_cast<int>(type))}));
    // Uses the same counters as the canvas, so a node step opened inside a canvas step gives a
    // depth of 2.
    OpenUndo();
}

bool CFakeController::FinaliseNewStateToUndoCurrentNode(eUndoType type)
{
    Log(Call("FinaliseNewStateToUndoCurrentNode", {Arg(static_cast<int>(type))}));
    return CloseUndo();
}

// --- IGlobalData ---

void CFakeController::GetApplicationDirectory(std::string& path) const
{
    path = m_strApplicationDirectory;
}

void CFakeController::SetDraggingNodeOnCanvas(bool dragging)
{
    Log(Call("SetDraggingNodeOnCanvas", {Arg(dragging)}));
    m_bDraggingMouse = dragging;
}

eDllReturn CFakeController::UpdateLiveData(const CLiveRenderData&, const CLiveRenderData&)
{
    // The live data itself is not logged, only that an update came.
    Log(Call("UpdateLiveData"));
    return ZARIM_OK;
}

bool CFakeController::GetApplicationName(char* buffer, int length)
{
    // Refuses a length below 1 before one is taken off it for the end mark; as an unsigned number,
    // 0 - 1 would wrap to a huge count.
    if (buffer == nullptr || length < 1)
        return false;
    // A long name is cut to fit: with a length of 4, "Studio" becomes "Stu" and the end mark. The
    // answer is still true.
    const size_t count = std::min(m_strApplicationName.size(), static_cast<size_t>(length) - 1);
    std::memcpy(buffer, m_strApplicationName.data(), count);
    buffer[count] = '\0';
    return true;
}

bool CFakeController::GetApplicationName(std::string& name)
{
    name = m_strApplicationName;
    return true;
}

bool CFakeController::CanEditBoxProcessGlobalKeyEvent(unsigned, unsigned)
{
    // The same answer for every key, and the question is not logged.
    return false;
}

void CFakeController::GlobalKeyEvent(unsigned modifiers, unsigned key)
{
    Log(Call("GlobalKeyEvent", {Arg(modifiers), Arg(key)}));
}

void CFakeController::SetCurrentProjectAsDirty()
{
    Log(Call("SetCurrentProjectAsDirty"));
}

// This and the five attribute methods below answer "not set" and leave the caller's variable
// untouched, so it must hold a value before the call.
IGlobalData::eSettingType CFakeController::QueryAttribute(eSettingName, std::string&) const
{
    return eST_NotSet;
}

IGlobalData::eSettingType CFakeController::QueryAttribute(eSettingName, unsigned&) const
{
    return eST_NotSet;
}

IGlobalData::eSettingType CFakeController::QueryAttribute(eSettingName, float&) const
{
    return eST_NotSet;
}

IGlobalData::eSettingType CFakeController::GetDefaultAttribute(eSettingName, std::string&) const
{
    return eST_NotSet;
}

IGlobalData::eSettingType CFakeController::GetDefaultAttribute(eSettingName, unsigned&) const
{
    return eST_NotSet;
}

IGlobalData::eSettingType CFakeController::GetDefaultAttribute(eSettingName, float&) const
{
    return eST_NotSet;
}

// --- IGlobalDataController ---

int CFakeController::QueryPresetsDirectory(std::string& path) const
{
    path = m_strPresetsDirectory;
    return eST_Default;
}

int CFakeController::QueryOIIOImageCacheSize(unsigned& megabytes) const
{
    // A fixed size, whatever the settings map holds.
    megabytes = 1024;
    return eST_Default;
}

int CFakeController::QueryOCIOConfig(std::string&) const
{
    return eST_NotSet;
}

int CFakeController::QuerySmartDollyScale(float& scale) const
{
    scale = 1.0f;
    return eST_Default;
}

int CFakeController::QueryOCIOViewSpace(std::string& view) const
{
    // Empties the caller's text, while QueryOCIOConfig leaves it alone, though both answer "not
    // set".
    view.clear();
    return eST_NotSet;
}

// --- IZarimSettings ---

bool CFakeController::GetSetting(const std::string& key, unsigned int& value) const
{
    // All kinds of settings share one map of texts, so a key has one value whatever type wrote it:
    // 7 stored as unsigned reads back as 7.0 or as "7". A missing key answers false and leaves the
    // value alone.
    const auto found = m_mapSettings.find(key);
    if (found == m_mapSettings.end())
        return false;
    // A text that does not start with a number gives 0 and still answers true; "12.5" gives 12.
    value = static_cast<unsigned>(std::strtoul(found->second.c_str(), nullptr, 10));
    return true;
}

bool CFakeController::SetSetting(const std::string& key, unsigned int value)
{
    m_mapSettings[key] = std::to_string(value);
    return true;
}

bool CFakeController::GetSetting(const std::string& key, float& value) const
{
    const auto found = m_mapSettings.find(key);
    if (found == m_mapSettings.end())
        return false;
    value = std::strtof(found->second.c_str(), nullptr);
    return true;
}

bool CFakeController::SetSetting(const std::string& key, float value)
{
    // Keeps six significant digits, so 0.1234567 reads back as 0.123457. A test should compare
    // such values with a tolerance.
    m_mapSettings[key] = Arg(value);
    return true;
}

bool CFakeController::GetSetting(const std::string& key, std::string& value) const
{
    const auto found = m_mapSettings.find(key);
    if (found == m_mapSettings.end())
        return false;
    value = found->second;
    return true;
}

bool CFakeController::SetSetting(const std::string& key, const std::string& value)
{
    m_mapSettings[key] = value;
    return true;
}

// Gives the caller a new array to release with delete[]. The size counts the bytes, with no end
// mark added. For a missing key the pointer is null and the size unchanged; an empty value gives a
// pointer that is not null and size 0.
bool CFakeController::GetSetting(const std::string& key, char** data, int& size) const
{
    if (data == nullptr)
        return false;
    *data = nullptr;
    const auto found = m_mapSettings.find(key);
    if (found == m_mapSettings.end())
        return false;
    size = static_cast<int>(found->second.size());
    *data = new char[found->second.size()];
    std::memcpy(*data, found->second.data(), found->second.size());
    return true;
}

bool CFakeController::SetSetting(const std::string& key, const char* data, int size)
{
    if (data == nullptr || size < 0)
        return false;
    // Built from the pointer and the size, so zero bytes inside the data are kept. A size of 0
    // stores an empty value, which still counts as present.
    m_mapSettings[key] = std::string(data, static_cast<size_t>(size));
    return true;
}

void CFakeController::RemoveSetting(const std::string& key)
{
    m_mapSettings.erase(key);
}

bool CFakeController::RemoveAllSettings(bool keepUserSettings)
{
    // Erasing gives the next entry, so the loop has no step of its own. Only the start of the key
    // counts, with its case: "UserName" can be kept, "LastUser" is erased.
    for (auto it = m_mapSettings.begin(); it != m_mapSettings.end();)
        it = keepUserSettings && it->first.compare(0, 4, "User") == 0 ? std::next(it)
                                                                        : m_mapSettings.erase(it);
    return true;
}

// --- ISliderSetHandler ---

void CFakeController::SliderPropertyChanged(ePropChangeOriginator originator, bool flag)
{
    Log(Call("SliderPropertyChanged", {Arg(static_cast<int>(originator)), Arg(flag)}));
}

void CFakeController::SliderInitialiseUndo(eUndoType type)
{
    Log(Call("SliderInitialiseUndo", {Arg(static_cast<int>(type))}));
    // A slider may announce its undo many times in one drag, but only the first opens a step.
    // Three calls and one StopRefresh give three texts, a depth of 1 and then 0, and one closed
    // step.
    if (!m_bSliderStepOpen)
        OpenUndo();
    m_bSliderStepOpen = true;
}

void CFakeController::StartRefresh()
{
    Log(Call("StartRefresh"));
}

void CFakeController::StopRefresh()
{
    Log(Call("StopRefresh"));
    // Closes only a step that a slider opened. A refresh without one leaves the counters as they
    // are, and so does a second StopRefresh.
    if (m_bSliderStepOpen)
        CloseUndo();
    m_bSliderStepOpen = false;
}

void CFakeController::UpdateSiblingControl(unsigned id, int value)
{
    Log(Call("UpdateSiblingControl", {Arg(id), Arg(value)}));
}

void CFakeController::FocusLost()
{
    Log(Call("FocusLost"));
}

// --- INodeHighlight ---

void CFakeController::StartHighlightNode(void* node)
{
    // The node comes as a plain void pointer, so its id cannot be read and the text says only
    // "obj" or "null".
    Log(Call("StartHighlightNode", {Object(node)}));
}

void CFakeController::StopHighlightNode(void* node)
{
    Log(Call("StopHighlightNode", {Object(node)}));
}

void CFakeController::HighlightSingleNode(void* node)
{
    Log(Call("HighlightSingleNode", {Object(node)}));
}

void CFakeController::StopAllHighlighting()
{
    Log(Call("StopAllHighlighting"));
}

void CFakeController::MoveCurrentlySelectedItem(eDirection direction)
{
    Log(Call("MoveCurrentlySelectedItem", {Arg(static_cast<int>(direction))}));
}

// --- IRenderManager ---

CRenderJob* CFakeController::RequestCanvasRender(IRenderRequester& requester, eJobType type,
                                                 CLiveRenderSettings&, bool forRenderer,
                                                 bool forceAllNodes)
{
    // The text does not say who asked, so the requester is kept here. Each request of any kind
    // replaces it.
    m_pLastRequester = &requester;
    Log(Call("RequestCanvasRender",
             {Arg(static_cast<int>(type)), Arg(forRenderer), Arg(forceAllNodes)}));
    // No job is made, so the code under test has to accept null from this and the other requests
    // that return a job.
    return nullptr;
}

CRenderJob* CFakeController::RequestSpecificSizeCanvasRender(IRenderRequester& requester,
                                                             eJobType type, CLiveRenderSettings&,
                                                             bool forRenderer, unsigned height,
                                                             bool forceAllNodes)
{
    m_pLastRequester = &requester;
    // The height stands between the two flags, in the order of the parameters.
    Log(Call("RequestSpecificSizeCanvasRender",
             {Arg(static_cast<int>(type)), Arg(forRenderer), Arg(height), Arg(forceAllNodes)}));
    return nullptr;
}

CRenderJob* CFakeController::RequestCanvasSliceRender(IRenderRequester& requester, eJobType type,
                                                      CLiveRenderSettings&, bool forRenderer,
                                                      CLightNodeBase* node)
{
    m_pLastRequester = &requester;
    Log(Call("RequestCanvasSliceRender",
             {Arg(static_cast<int>(type)), Arg(forRenderer), Node(node)}));
    return nullptr;
}

CRenderJob* CFakeController::RequestCanvasAreaLightRender(IRenderRequester& requester,
                                                          CLightNodeBase* node, bool force)
{
    m_pLastRequester = &requester;
    Log(Call("RequestCanvasAreaLightRender", {Node(node), Arg(force)}));
    return nullptr;
}

bool CFakeController::RequestCanvasAreaLightRenders(IRenderRequester& requester, bool force)
{
    m_pLastRequester = &requester;
    Log(Call("RequestCanvasAreaLightRenders", {Arg(force)}));
    // Answers true although nothing is rendered, where the request for a single light gives null.
    return true;
}

CRenderJob* CFakeController::RequestProductionRender(IRenderRequester& requester, eJobType type,
                                                     CProductionRenderParameters&)
{
    m_pLastRequester = &requester;
    Log(Call("RequestProductionRender", {Arg(static_cast<int>(type))}));
    return nullptr;
}

CRenderJob* CFakeController::RequestProductionAreaLightRender(IRenderRequester& requester,
                                                              CLightNodeBase* node,
                                                              CProductionRenderParameters&)
{
    m_pLastRequester = &requester;
    Log(Call("RequestProductionAreaLightRender", {Node(node)}));
    return nullptr;
}

bool CFakeController::RequestProductionAreaLightRenders(IRenderRequester& requester,
                                                        CProductionRenderParameters&)
{
    m_pLastRequester = &requester;
    Log(Call("RequestProductionAreaLightRenders"));
    // True here as well, without any job behind it.
    return true;
}

CRenderJob* CFakeController::RequestLightNodeRender(IRenderRequester& requester,
                                                    unsigned duplicateKind, eJobType type,
                                                    unsigned width, unsigned height,
                                                    CLightNodeBase& node, const std::string&,
                                                    const std::string&, const std::string&,
                                                    float, const int*, eChannels, bool)
{
    m_pLastRequester = &requester;
    // Only the kind, the type, the size and the node are logged. The texts, the channels and the
    // remaining arguments are dropped, so a test cannot check them through the log.
    Log(Call("RequestLightNodeRender", {Arg(duplicateKind), Arg(static_cast<int>(type)),
                                        Arg(width), Arg(height), Node(&node)}));
    return nullptr;
}

CRenderJob* CFakeController::RequestCanvasResize(IRenderRequester& requester, unsigned height,
                                                 bool flag, CLiveRenderSettings&)
{
    m_pLastRequester = &requester;
    Log(Call("RequestCanvasResize", {Arg(height), Arg(flag)}));
    return nullptr;
}

CRenderJob* CFakeController::RequestProxyResize(IRenderRequester& requester, unsigned height,
                                                CLiveRenderSettings&, bool forRenderer)
{
    m_pLastRequester = &requester;
    Log(Call("RequestProxyResize", {Arg(height), Arg(forRenderer)}));
    return nullptr;
}

void CFakeController::AbortRenderJob(const CLightNodeBase& node)
{
    // There is never a job to stop, so this only logs which node was meant.
    Log(Call("AbortRenderJob", {Node(&node)}));
}

// --- IProjectAssets ---

void CFakeController::UpdateGlowvexBackplate(const char* file)
{
    Log(Call("UpdateGlowvexBackplate", {file ? file : "null"}));
    // A string cannot be made from a null pointer. Null is stored as an empty text, and only the
    // log tells it from an empty file name.
    m_strBackplate = file ? file : "";
}

void CFakeController::Update3DModel(const char* file)
{
    Log(Call("Update3DModel", {file ? file : "null"}));
    m_str3DModel = file ? file : "";
}

void CFakeController::UpdateReferencedImages(int nodeId, unsigned assetIndex, const char* path)
{
    // Logs the new path but changes no node or asset.
    Log(Call("UpdateReferencedImages", {Arg(nodeId), Arg(assetIndex), path ? path : "null"}));
}

void CFakeController::GetDefaultModel(std::string& path)
{
    // Joined without a separator, so the application directory has to end with one: "/app/" gives
    // "/app/default.mi", "/app" gives "/appdefault.mi".
    path = m_strApplicationDirectory + "default.mi";
}

void CFakeController::GetReferencedImages(std::vector<CProjectAsset>&)
{
    // Adds nothing to the caller's list and does not clear it either.
    Log(Call("GetReferencedImages"));
}

// --- ILightNotifier ---

void CFakeController::NotifyAreaLightCreated(CLightNodeBase& node, eZARIMLightType, bool quiet)
{
    // The light's type is not in the text, only the node and the quiet flag.
    Log(Call("NotifyAreaLightCreated", {Node(&node), Arg(quiet)}));
}

void CFakeController::NotifyAreaLightDeleted(CLightNodeBase& node)
{
    Log(Call("NotifyAreaLightDeleted", {Node(&node)}));
}

void CFakeController::CheckForAreaLightNotifyLightTransformed(CLightNodeBase& node)
{
    // Logged on every call, without looking at whether the node is an area light or has moved.
    Log(Call("CheckForAreaLightNotifyLightTransformed", {Node(&node)}));
}

void CFakeController::CheckForAreaLightNotifyLightPropertyChanged(CLightNodeBase& node)
{
    Log(Call("CheckForAreaLightNotifyLightPropertyChanged", {Node(&node)}));
}

void CFakeController::UpdateAreaLightVisibility()
{
    Log(Call("UpdateAreaLightVisibility"));
}
