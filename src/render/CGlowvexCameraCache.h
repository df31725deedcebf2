#pragma once

#include <QString>

class CGlowvexCamera;
class IGlowvex;

// The cameras the render view offers: FreeCam (-1) and LightCam (-2), then the scene's cameras
// with ids 0, 1, 2 ... in the renderer's order.
class CGlowvexCameraCache
{
public:
    explicit CGlowvexCameraCache(IGlowvex& glowvex);
    virtual ~CGlowvexCameraCache();
    CGlowvexCameraCache(const CGlowvexCameraCache&) = delete;
    CGlowvexCameraCache& operator=(const CGlowvexCameraCache&) = delete;

    // Reads the scene's cameras; false (the list unchanged) when the renderer cannot list them.
    bool RefreshCameraCache();

    int GetCameraCount() const { return m_nCount; }
    // -1 for an index outside the list.
    int GetCameraId(int index) const;
    // Null for an index outside the list.
    const char* GetCameraName(int index) const;
    // False (nothing changed) when no entry has the id.
    bool SetCurrentCamera(int id);
    int GetCurrentCamera() const { return m_nCurrentCamera; }
    // The first entry whose name equals the text ignoring case; -1 when none.
    int GetCameraId(const QString& name) const;
    // The first entry whose name equals the text byte for byte; -1 when none.
    int GetCameraId(const char* name) const;
    // The first entry whose name contains the text ignoring case; -1 when none.
    int GuessCameraId(const QString& text) const;

private:
    IGlowvex& m_rGlowvex;
    CGlowvexCamera* m_pCameras = nullptr;
    int m_nCount = 0;
    int m_nCurrentCamera = 0;
};
