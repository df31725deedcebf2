/*
 * Keeps the array of selectable cameras and answers lookups by index, id or name.
 * RefreshCameraCache asks the IGlowvex it was given for a new array, takes ownership of it and
 * names the first two entries itself. The lookups then walk that array from the front, so the
 * first match wins. Until a refresh succeeds the count is 0 and the lookups find nothing.
 */
#include "render/CGlowvexCameraCache.h"

#include "render/CGlowvexCamera.h"
#include "render/IGlowvex.h"

#include <cstring>

CGlowvexCameraCache::CGlowvexCameraCache(IGlowvex& glowvex) : m_rGlowvex(glowvex)
{
}

CGlowvexCameraCache::~CGlowvexCameraCache()
{
    delete[] m_pCameras;
}

bool CGlowvexCameraCache::RefreshCameraCache()
{
    int count = 0;
    CGlowvexCamera* cameras = nullptr;
    // The count includes the two reserved entries, so fewer than 2 cannot be used; the new array
    // is freed and the old list stays.
    if (!m_rGlowvex.GetCameraDetails(count, &cameras, 2) || !cameras || count < 2) {
        delete[] cameras;
        return false;
    }
    delete[] m_pCameras;
    m_pCameras = cameras;
    m_nCount = count;
    // The ids go in as unsigned and are cast back to int on reading, so FreeCam reads as -1 again.
    m_pCameras[0].Initialise(static_cast<unsigned>(-1), "FreeCam");
    m_pCameras[1].Initialise(static_cast<unsigned>(-2), "LightCam");
    return true;
}

int CGlowvexCameraCache::GetCameraId(int index) const
{
    if (index < 0 || index >= m_nCount)
        return -1;
    return static_cast<int>(m_pCameras[index].GetId());
}

const char* CGlowvexCameraCache::GetCameraName(int index) const
{
    if (index < 0 || index >= m_nCount)
        return nullptr;
    // The pointer belongs to the entry's string and dies when a refresh replaces the array.
    return m_pCameras[index].GetName().c_str();
}

bool CGlowvexCameraCache::SetCurrentCamera(int id)
{
    for (int i = 0; i < m_nCount; ++i) {
        if (static_cast<int>(m_pCameras[i].GetId()) == id) {
            m_nCurrentCamera = id;
            return true;
        }
    }
    return false;
}

int CGlowvexCameraCache::GetCameraId(const QString& name) const
{
    for (int i = 0; i < m_nCount; ++i) {
        if (QString::fromLatin1(m_pCameras[i].GetName().c_str())
                .compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(m_pCameras[i].GetId());
    }
    return -1;
}

int CGlowvexCameraCache::GetCameraId(const char* name) const
{
    if (!name)
        return -1;
    for (int i = 0; i < m_nCount; ++i) {
        if (std::strcmp(m_pCameras[i].GetName().c_str(), name) == 0)
            return static_cast<int>(m_pCameras[i].GetId());
    }
    return -1;
}

int CGlowvexCameraCache::GuessCameraId(const QString& text) const
{
    for (int i = 0; i < m_nCount; ++i) {
        if (QString::fromLatin1(m_pCameras[i].GetName().c_str())
                .contains(text, Qt::CaseInsensitive))
            return static_cast<int>(m_pCameras[i].GetId());
    }
    return -1;
}
