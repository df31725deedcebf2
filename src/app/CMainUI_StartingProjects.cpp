// The two built-in starting projects and the user's preset files.
#include "app/CMainUI.h"

#include "kit/CErrorDialog.h"
#include "kit/ZarimText.h"

#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Gives a fresh project its background light and loads the preset files at start. StartupGui uses
// NewGradientProject when no project waits, and Startup calls LoadPresets, which first lets
// SeedPresetsFolder copy the shipped presets into the user's folder. Both background methods take
// a light from a resource preset, check that it is an eLNT_SuperLight before casting it, and on
// success end with the project marked unmodified. Trouble with the presets is logged, or also
// shown when their path names something other than a folder, and start-up goes on.
const char* const kDefaultBackgroundPreset = ":/res/presets/DefaultBackgroundGradient.xml";
const char* const kImageBackgroundPreset = ":/res/presets/PatchImage.xml";
const wchar_t* const kImageBackgroundName = L"Background";
} // namespace

void CMainUI::CreateInitialGradientBackground()
{
    qDebug("Creating Initial Gradient Background");
    CLightNodeBase* node = nullptr;
    if (LoadLightNodeFromFile(kDefaultBackgroundPreset, &node) && node &&
        node->GetNodeType() == eLNT_SuperLight)
    {
        // Set before RecordCreatedState, so that the recorded state already holds the 0.5.
        static_cast<CLNSuperLight*>(node)->m_RenderableNodeData.m_fValueMultiplier = 0.5f;
        m_core.RecordCreatedState(*node);
        UpdateNodeProperties();
        CanvasUpdateOverlay(false, false, false);
    }
    m_core.SetProjectModified(false);
}

void CMainUI::NewGradientProject()
{
    // A named object, so that it lasts until the method returns and covers the reset, the
    // background and the cleared history.
    const CProjectChangeHold change(*this);
    ResetProject(false, true, false);
    CreateInitialGradientBackground();
    // A new project has no undo step: its background is where it starts.
    ResetUndoHistory();
}

void CMainUI::CreateInitialImageBackground(const std::string& imagePath)
{
    qDebug("Creating Initial Image Background");
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    std::unique_ptr<CLightNodeBase> holding =
        project.CreateHoldingNodeFromPreset(kImageBackgroundPreset);
    if (!holding || holding->GetNodeType() != eLNT_SuperLight)
        return;
    auto* node = static_cast<CLNSuperLight*>(holding.get());
    CImageLightData& image = node->m_MasterImageData;
    image.m_nColourMode = CImageLightData::ICM_IMAGE;
    std::wcsncpy(image.m_szPhotoBaseName, kImageBackgroundName,
                 CImageLightData::sm_nPhotoBaseNameLength - 1);
    // wcsncpy writes no terminator when the source fills the count, so the last element is set by
    // hand.
    image.m_szPhotoBaseName[CImageLightData::sm_nPhotoBaseNameLength - 1] = L'\0';
    std::string error;
    if (!imagePath.empty() && !image.SetTextureFilename(imagePath, error))
        qCritical("%s", error.c_str());
    std::string name;
    node->m_nNodeId = RUZOrAvaruziVazoridu::GetNewNodeName(name);

    // node is a plain pointer into holding and stays usable after the move, since ownership passes
    // to the project while the object keeps its address. The two undo calls must enclose AddNode,
    // one before and one after the light joins.
    InitialiseNewStateToUndo(UT_NODE_CREATED, node);
    project.AddNode(std::move(holding));
    FinaliseNewStateToUndo(UT_NODE_CREATED, node);
    InternalProjectNodeLoaded(*node);
    // The new background is the light being edited, as every new light is: the canvas renders
    // the current light, and Light Properties shows it.
    SelectNodeRow(node);
    CanvasUpdateOverlay(false, false, false);
    UpdateNodeProperties();
    CanvasUpdateOverlay(false, false, false);
    m_core.SetProjectModified(false);
}

void CMainUI::SeedPresetsFolder()
{
    std::string folder;
    // A presets folder named by the environment or the store is the user's own choice and is not
    // filled.
    if (QueryFolder("ZARIM_PRESETS_DIR", "PresetDir", folder) != eST_Failed)
        return;
    // Also creates the user folder, which the staging folder and the rename below need.
    QueryUserDirectory(folder);
    const QString user = QFile::decodeName(folder.c_str());
    const QString target = QDir(user).filePath("presets");
    // Anything at that path stops the filling, even an empty folder, so presets the user deleted
    // do not come back.
    if (QFileInfo::exists(target))
        return;
    GetApplicationDirectory(folder);
    const QDir shipped(QDir(QFile::decodeName(folder.c_str())).filePath("presets"));
    // The presets and the pictures they name.
    const QStringList names = shipped.entryList(QDir::Files);
    if (names.isEmpty())
        return;
    // Filled under another name and renamed, so that a failed copy leaves no partial folder.
    QTemporaryDir staging(QDir(user).filePath("presets-XXXXXX"));
    if (!staging.isValid())
    {
        qWarning("Cannot fill the presets folder [%s]", QFile::encodeName(target).constData());
        return;
    }
    for (const QString& name : names)
    {
        if (!QFile::copy(shipped.filePath(name), staging.filePath(name)))
        {
            qWarning("Cannot copy the preset [%s]",
                     QFile::encodeName(shipped.filePath(name)).constData());
            return;
        }
    }
    // The staging folder lies beside the target, so the rename needs no copy to another file
    // system. A return before it succeeds leaves the staging folder to the QTemporaryDir
    // destructor, which deletes it.
    if (!QDir().rename(staging.path(), target))
    {
        qWarning("Cannot fill the presets folder [%s]", QFile::encodeName(target).constData());
        return;
    }
    staging.setAutoRemove(false);
    qDebug("Filled the presets folder [%s] with %d files", QFile::encodeName(target).constData(),
           int(names.size()));
}

void CMainUI::LoadPresets()
{
    // Must come before QueryPresetsDirectory: that call creates the presets folder, and the
    // seeding would then find it there and copy nothing.
    SeedPresetsFolder();
    std::string folder;
    QueryPresetsDirectory(folder);
    const QString root = QFile::decodeName(folder.c_str());
    // Looked at without its closing separator, which a path to anything but a folder refuses.
    std::string named = folder;
    while (named.size() > 1 && named.back() == '/')
        named.pop_back();
    struct stat info = {};
    if (!named.empty() && ::stat(named.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
    {
        // Something is there, but no folder: the user named it, so the user is told.
        const char* kind = S_ISFIFO(info.st_mode)                            ? "a pipe (FIFO)"
                           : S_ISREG(info.st_mode)                           ? "a file"
                           : S_ISSOCK(info.st_mode)                          ? "a socket"
                           : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                                                                             : "of another kind";
        const std::string refused = std::string("not a folder (") + kind + "): " + named;
        qCritical("Presets folder cannot be used: %s", refused.c_str());
        CErrorDialog::ShowError(m_pMainWindow, "Presets folder cannot be used!\n" + ZarimEscaped(refused),
                                CErrorDialog::EDF_CENTRE);
        return;
    }
    // Reached when nothing is at that path, for instance because the folder could not be created;
    // this is logged only.
    if (folder.empty() || !QFileInfo(root).isDir())
    {
        qDebug("Failed to find default preset path [%s]", folder.c_str());
        return;
    }
    std::vector<std::string> paths;
    QDirIterator walk(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
    {
        const QString path = walk.next();
        // A folder whose name ends in .xml is not taken as a preset, though its contents are still
        // walked. The suffix test respects case, so "a.XML" is left out.
        if (!walk.fileInfo().isDir() && path.endsWith(".xml", Qt::CaseSensitive))
            paths.push_back(QFile::encodeName(path).toStdString());
    }
    if (!m_core.GetProjectSettings().PopulatePresets(paths))
        qCritical("Some errors occurred reading preset files");
}
