// Creating light nodes: a super light, the built-in creation presets, preset drops and node
// records from files or text.

#include "app/CMainUI.h"

#include "app/CNodeImportReporter.h"
#include "app/CNodeUndoStep.h"
#include "core/TaggedText.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/project/CPreset.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

// The built-in presets are resources of a static library: registered before the first read.
static void RegisterCreationPresets()
{
    // The lambda runs once, on the first call, because it initialises a function-local static;
    // later calls find the work done. Q_INIT_RESOURCE cannot be used inside a namespace, so this
    // function has to stay at global scope and not move into the unnamed namespace below.
    static const bool registered = [] {
        Q_INIT_RESOURCE(presets);
        return true;
    }();
    (void)registered;
}

namespace
{
// Record version of node text that does not name one.
constexpr unsigned g_nDefaultRecordVersion = 24;
} // namespace

// Loads from files and from presets both end here. A non-null version means the caller already
// knows the record version; with null, the text's own leading tag decides. On failure the result
// is false and *node is left as it was, so callers should initialise it themselves.
bool CMainUI::LoadLightNodeFromRawData(const std::string& text, const std::string& folder,
                                       CLightNodeBase** node, const CNodeCreationParams& params,
                                       unsigned int* version)
{
    CLightNodeBase* created = nullptr;
    {
        // The hold lasts only for this inner block, so it covers creation, the list row and the
        // selection, and has ended by the time UpdateCanvas runs below.
        const CCanvasHold hold(*this);
        const char* cursor = text.c_str();
        // Without a caller's version, the tag counts only at the very start of the text: text
        // beginning with a space or another tag is read as version 24. A tag that is present but
        // cannot be read abandons the load instead of falling back to 24.
        unsigned recordVersion = g_nDefaultRecordVersion;
        if (version != nullptr) {
            recordVersion = *version;
        } else if (text.compare(0, std::strlen("<version>"), "<version>") == 0 &&
                   !ReadDataString(&cursor, "version", recordVersion)) {
            return false;
        }
        // The loader works through these two callbacks: a loaded node gets its list row from the
        // first, and an error text reaches the user through the second. That is why nothing
        // further down adds a row.
        CNodeImportReporter reporter([this](CLightNodeBase& loaded) { AddListRow(loaded); },
                                     [this](const std::string& error) {
                                         NodeDialogs().ShowError(error);
                                     });
        unsigned id = 0;
        created = m_core.GetProjectSettings().CreateNewNodeFromStream(
            &cursor, reporter, id, folder, params, &recordVersion);
        if (created == nullptr)
            return false;
        // The step needs the created node, so it can only start after the null check. Locals are
        // destroyed in reverse order, so it ends after the row is selected but while the canvas is
        // still held.
        CNodeUndoStep step(*this, UT_NODE_CREATED, created);
        SelectNodeRow(created);
    }
    UpdateCanvas(false, false);
    if (node != nullptr)
        *node = created;
    return true;
}

// The path is in the local 8-bit encoding and may be a Qt resource path beginning with ":/". A
// null path or a file that cannot be opened returns false without a message from here.
bool CMainUI::LoadLightNodeFromFile(const char* path, CLightNodeBase** node)
{
    if (path == nullptr)
        return false;
    // This has to come before the open, as ":/res/presets/..." paths cannot be found until the
    // resource is registered.
    RegisterCreationPresets();
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // The bytes as they are: the reader takes names as UTF-8.
    const std::string text = file.readAll().toStdString();
    // The folder goes back into the same 8-bit encoding the path came in. For
    // ":/res/presets/RoundLight.xml" it is ":/res/presets".
    const std::string folder = QFileInfo(file).absolutePath().toLocal8Bit().toStdString();
    // The null version leaves the choice to the file's own tag, or to the default when it has
    // none.
    return LoadLightNodeFromRawData(text, folder, node, CNodeCreationParams(), nullptr);
}

// An unknown id is ignored silently. The load's own result is dropped too, so the message here
// covers only a false result from RunWhole.
void CMainUI::CreateNodeFromPreset(const std::string& id)
{
    CPreset* preset = m_core.GetProjectSettings().LocatePreset(id);
    if (preset == nullptr)
        return;
    // A local copy is passed by address, so the load has no way to write to the preset's stored
    // version.
    unsigned version = preset->m_nVersion;
    if (!RunWhole([&] {
            LoadLightNodeFromRawData(preset->m_strData, preset->m_strFolder, nullptr,
                                     CNodeCreationParams(), &version);
        }))
        TellNoMemory("create the light");
}

// Mind the argument order: latitude comes first, then longitude. A call with 1.0f and 2.0f gives
// latitude 1 and longitude 2.
void CMainUI::CreateNodeFromPreset(const std::string& id, float first, float second)
{
    CNodeCreationParams params;
    params.m_fLongitude = second;
    params.m_fLatitude = first;
    params.m_nLightPaintMode = eLPM_Never;
    params.m_bValid = true;
    CreateNodeFromPreset(id, params);
}

// Unlike the overload that takes only an id, this one needs a canvas view; without one it logs a
// line and creates nothing.
void CMainUI::CreateNodeFromPreset(const std::string& id, const CNodeCreationParams& params)
{
    CPreset* preset = m_core.GetProjectSettings().LocatePreset(id);
    if (preset == nullptr)
        return;
    if (m_NodeViews.m_pCanvas == nullptr) {
        qDebug("We seem to be creating nodes from a preset without a canvas view!!!");
        return;
    }
    unsigned version = preset->m_nVersion;
    if (!RunWhole([&] {
            LoadLightNodeFromRawData(preset->m_strData, preset->m_strFolder, nullptr, params,
                                     &version);
        }))
        TellNoMemory("create the light");
}

void CMainUI::CreateNodeFromPreset(const QString& id, const CNodeCreationParams& params)
{
    // Preset keys are file names: UTF-8, as the presets panel wrote them.
    CreateNodeFromPreset(id.toUtf8().toStdString(), params);
}

// Null is accepted, so the result of CreateNode can be passed straight in, as the super light slot
// does.
void CMainUI::AddNode(CLightNodeBase* node)
{
    if (node == nullptr)
        return;
    {
        // Row and selection change under one hold, which ends before the overlay, window and
        // property updates that follow.
        const CCanvasHold hold(*this);
        AddListRow(*node);
        UpdateCurrentlySelectedNode(node);
    }
    CanvasUpdateOverlay(false, false, false);
    RepaintMainWindow();
    UpdateNodeProperties();
}

void CMainUI::slotMenuCreateNewSuperLight()
{
    if (!RunWhole([this] { AddNode(m_core.CreateNode(eLNT_SuperLight, *this)); }))
        TellNoMemory("create the light");
}

// The preset menu slots below all come through here, so a preset's record version is taken from
// its file as for any other file.
void CMainUI::CreateNodeFromPresetResource(const char* resource)
{
    CLightNodeBase* node = nullptr;
    if (!RunWhole([&] { LoadLightNodeFromFile(resource, &node); }))
        TellNoMemory("create the light");
}

void CMainUI::slotMenuCreateNewRoundLight()
{
    // The path must match an entry in the compiled-in resource; otherwise the open fails and the
    // menu command does nothing.
    CreateNodeFromPresetResource(":/res/presets/RoundLight.xml");
}

void CMainUI::slotMenuCreateNewRectLight()
{
    CreateNodeFromPresetResource(":/res/presets/RectLight.xml");
}

void CMainUI::slotMenuCreateNewHexLight()
{
    CreateNodeFromPresetResource(":/res/presets/HexLight.xml");
}

void CMainUI::slotMenuCreateNewPatchGradientLight()
{
    CreateNodeFromPresetResource(":/res/presets/PatchGradient.xml");
}

void CMainUI::slotMenuCreateNew3DPictureLight()
{
    CreateNodeFromPresetResource(":/res/presets/PictureLight.xml");
}

void CMainUI::slotMenuCreateNewDarkLight()
{
    CreateNodeFromPresetResource(":/res/presets/DarkLight.xml");
}

void CMainUI::slotMenuCreateNewSunShadeLight()
{
    CreateNodeFromPresetResource(":/res/presets/SunShade.xml");
}

void CMainUI::slotMenuCreateNew3DGradientLight()
{
    CreateNodeFromPresetResource(":/res/presets/3DGradient.xml");
}

void CMainUI::slotMenuCreateNewPatchImageLight()
{
    CreateNodeFromPresetResource(":/res/presets/PatchImage.xml");
}

void CMainUI::slotMenuCreateNewSkyLight()
{
    CreateNodeFromPresetResource(":/res/presets/SkyLight.xml");
}

void CMainUI::slotMenuCreateNewUberLight()
{
    CreateNodeFromPresetResource(":/res/presets/UberLight.xml");
}
