// The host's project requests: load, save, new project and a new image background. A project
// the host sends before the GUI has started waits in a private file until the first show.
#include "app/CMainUI.h"

#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "scene/shading/CSharedTextureSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

namespace
{
// Reads a host's image, said in the log when it cannot be used. The picture stays read while
// the caller holds it, so the background made from it opens the file no second time.
bool AcceptHostImage(const char* request, const std::string& path,
                     std::shared_ptr<const CImagePixels>& picture)
{
    std::string refused;
    if (CSharedTextureSystem::LoadPicture(path, picture, refused) && picture)
        return true;
    qCritical("%s: image refused: %s", request, refused.c_str());
    return false;
}
} // namespace

bool CMainUI::ParkHostProject(const std::string& text)
{
    if (!m_pParkingFolder)
    {
        m_pParkingFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/Lumerin5-XXXXXX");
        if (!m_pParkingFolder->isValid())
        {
            m_pParkingFolder.reset();
            return false;
        }
    }
    // Created 0600 with a unique name: no other user reads it and no earlier file is reused.
    QTemporaryFile file(m_pParkingFolder->path() + "/ZARIM5_StartupProject-XXXXXX.qmb");
    file.setAutoRemove(true);
    if (!file.open())
        return false;
    const qint64 size = static_cast<qint64>(text.size()) + 1;
    if (file.write(text.c_str(), size) != size || !file.flush())
        return false;
    file.close();
    if (file.error() != QFileDevice::NoError)
        return false;
    file.setAutoRemove(false);
    const std::string path = QDir::toNativeSeparators(file.fileName()).toLocal8Bit().toStdString();
    if (!m_strParkedProjectFile.empty())
        std::remove(m_strParkedProjectFile.c_str());
    m_strParkedProjectFile = path;
    return true;
}

void CMainUI::LoadParkedProject()
{
    if (m_strParkedProjectFile.empty())
        return;
    LoadProject(m_strParkedProjectFile);
    std::remove(m_strParkedProjectFile.c_str());
    m_strParkedProjectFile.clear();
    // The host's project has no file of its own: it is unsaved, as a new one is.
    m_strProjectFile.clear();
    UpdateTitleText();
}

bool CMainUI::SaveParkedProject(std::string& text)
{
    // Read as the first show will load it: from its file, pictures named relative to its folder.
    QFile file(QFile::decodeName(m_strParkedProjectFile.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray parked = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    const std::string folder = QFileInfo(file).absolutePath().toStdString();
    std::string loaded;
    if (!RUZOrAvaruziVazoridu::IsLoadableProjectText(parked.constData(), *this, nullptr, &loaded,
                                                     folder))
        return false;
    text = loaded;
    return true;
}

void CMainUI::slotZARIM_MSG_LOAD_PROJECT(RETVAL_PTR result, STDSTR_PTR projectData)
{
    if (!result)
        return;
    if (!m_pMainWindow)
    {
        *result = ZARIM_CANNOT_DO_FUNCTION_NOW;
        return;
    }
    if (!projectData)
    {
        *result = ZARIM_PARAM_ERROR;
        return;
    }
    if (!m_bGuiStarted && !projectData->empty())
    {
        // A project that would not load is refused now, not at the first show; one that loads
        // only some of its lights is kept but answered as failed.
        try
        {
            bool complete = false;
            *result = RUZOrAvaruziVazoridu::IsLoadableProjectText(projectData->c_str(), *this,
                                                                  &complete) &&
                              ParkHostProject(*projectData) && complete
                          ? ZARIM_OK
                          : ZARIM_FAILED;
        }
        catch (const std::bad_alloc&)
        {
            qCritical("ZARIM_MSG_LOAD_PROJECT: no memory, the project not taken");
            *result = ZARIM_FAILED;
        }
        return;
    }
    const CProjectChangeHold change(*this);
    if (!RunWhole([&] { *result = LoadHostProject(*projectData); }))
    {
        *result = ZARIM_FAILED;
        LogNoMemory("ZARIM_MSG_LOAD_PROJECT: no memory, the open project kept");
    }
}

eDllReturn CMainUI::LoadHostProject(const std::string& text)
{
    // A text that would not load leaves the open project as it was.
    std::string refused;
    if (!text.empty() &&
        !RUZOrAvaruziVazoridu::IsLoadableProjectText(text.c_str(), *this, nullptr, nullptr,
                                                     std::string(), &refused))
    {
        std::replace(refused.begin(), refused.end(), '\n', ' ');
        qCritical("ZARIM_MSG_LOAD_PROJECT: project refused, the open project kept: %s",
                  refused.empty() ? "not a project text" : refused.c_str());
        return ZARIM_FAILED;
    }
    ResetProject(false, false, true);
    if (!text.empty())
    {
        const char* cursor = text.c_str();
        if (!LoadProjectFromStream(&cursor, static_cast<unsigned>(text.size()), ""))
        {
            ResetProject(false, true, false);
            return ZARIM_FAILED;
        }
    }
    else
        CreateInitialGradientBackground();
    DoPostLoad("");
    emit signalZARIM_NOTIF_LOAD_COMPLETE();
    // The lights that loaded stay; the host hears that some did not.
    const RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    if (text.empty() || !project.HasDroppedNodes())
        return ZARIM_OK;
    qCritical("ZARIM_MSG_LOAD_PROJECT: %zu of %u lights loaded", project.GetLightNodes().size(),
              project.GetFileNodeCount());
    return ZARIM_FAILED;
}

void CMainUI::slotZARIM_MSG_SAVE_PROJECT(RETVAL_PTR result, STDSTR_PTR projectData)
{
    if (!result)
        return;
    if (!m_pMainWindow)
    {
        *result = ZARIM_CANNOT_DO_FUNCTION_NOW;
        return;
    }
    if (!projectData)
    {
        *result = ZARIM_PARAM_ERROR;
        return;
    }
    if (!m_bGuiStarted && !m_strParkedProjectFile.empty())
    {
        *result = SaveParkedProject(*projectData) ? ZARIM_OK : ZARIM_FAILED;
        return;
    }
    char* text = nullptr;
    unsigned size = 0;
    if (!SaveProjectToStream(&text, size))
    {
        *result = ZARIM_FAILED;
        return;
    }
    if (!text)
    {
        *result = ZARIM_CRITICAL_INTERNAL_ERR;
        return;
    }
    *projectData = text;
    delete[] text;
    *result = ZARIM_OK;
}

void CMainUI::slotZARIM_MSG_NEW_PROJECT(RETVAL_PTR result, eNewProjectOptions option,
                                        STDSTR_PTR path)
{
    if (!result)
        return;
    if (option > eNewProjectImageBackground || (option == eNewProjectImageBackground && !path))
    {
        *result = ZARIM_PARAM_ERROR;
        return;
    }
    const bool whole = RunWhole([&] {
        // An image that cannot be used is refused before the project is touched.
        std::shared_ptr<const CImagePixels> picture;
        if (option == eNewProjectImageBackground && !path->empty() &&
            !AcceptHostImage("ZARIM_MSG_NEW_PROJECT", *path, picture))
        {
            *result = ZARIM_FAILED;
            return;
        }
        const CProjectChangeHold change(*this);
        ResetProject(false, true, false);
        if (option == eNewProjectDefaultGradient)
            CreateInitialGradientBackground();
        else if (option == eNewProjectImageBackground)
            CreateInitialImageBackground(*path);
        ResetUndoHistory();
        *result = ZARIM_OK;
    });
    if (!whole)
    {
        *result = ZARIM_FAILED;
        LogNoMemory("ZARIM_MSG_NEW_PROJECT: no memory, the open project kept");
    }
}

void CMainUI::slotZARIM_MSG_UPDATE_BACKGROUND(RETVAL_PTR result, STDSTR_PTR backgroundFile)
{
    if (!result)
        return;
    if (!backgroundFile)
    {
        *result = ZARIM_PARAM_ERROR;
        return;
    }
    const bool whole = RunWhole([&] {
        std::shared_ptr<const CImagePixels> picture;
        if (!backgroundFile->empty() &&
            !AcceptHostImage("ZARIM_MSG_UPDATE_BACKGROUND", *backgroundFile, picture))
        {
            *result = ZARIM_FAILED;
            return;
        }
        // The new background is no reason to forget the person's unsaved changes.
        const bool modified = m_core.IsProjectModified();
        {
            // Rendered once made: the host is sent no map of the project without either
            // background.
            const CCanvasHold hold(*this);
            DeleteNode("Default Gradient Background");
            CreateInitialImageBackground(*backgroundFile);
        }
        CanvasUpdateOverlay(false, false, false);
        if (modified)
            m_core.SetProjectModified(true);
        *result = ZARIM_OK;
    });
    if (!whole)
    {
        *result = ZARIM_FAILED;
        LogNoMemory("ZARIM_MSG_UPDATE_BACKGROUND: no memory, the open project kept");
    }
}
