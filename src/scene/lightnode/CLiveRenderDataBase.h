#pragma once

#include "core/ZarimApiRecords.h"

#include <mutex>
#include <string>

struct CCacheColour;
class ILightNodeProjectSettings;

// A render target: an RGBA float image with a name, guarded by a recursive mutex. Render jobs
// write it on the pool; the canvas, the renderer bridge and the host link read it. The size is
// read and changed under the mutex; the image only under it.
class CLiveRenderDataBase
{
public:
    // The raw format is not kept. live: the renderer's or the host's copy of the map, or a
    // card, rather than the displayed canvas.
    CLiveRenderDataBase(int width, int height, CCacheColour* image, bool ownsImage, eRawFormat,
                        bool live, ILightNodeProjectSettings* settings);
    virtual ~CLiveRenderDataBase();
    CLiveRenderDataBase(const CLiveRenderDataBase&) = delete;
    CLiveRenderDataBase& operator=(const CLiveRenderDataBase&) = delete;

    void SetName(const std::string& name) { m_strName = name; }
    const std::string& GetName() const { return m_strName; }

    // Under the mutex: a zeroed image of the size; an image of its own is kept when the size
    // stays, a shown one never written.
    void Initialise(int width, int height);
    // Under the mutex: shows image, of the present size and kept alive by the caller while shown,
    // in place of the image (an image of its own is freed); null gives it a zeroed image of its
    // own again.
    void ShowImage(CCacheColour* image);
    // Under the mutex: every pixel to 0.
    void ZeroImageData();

    int GetWidth() const;
    int GetHeight() const;
    CCacheColour* GetImage() const { return m_pImage; }
    // The image pointer itself, for a render job that writes straight into the target.
    CCacheColour*& AccessImagePointer() { return m_pImage; }
    std::recursive_mutex& GetMutex() const { return m_Mutex; }
    bool IsLive() const { return m_bLive; }
    ILightNodeProjectSettings* GetProjectSettings() const { return m_pProjectSettings; }

private:
    int m_nWidth;
    int m_nHeight;
    CCacheColour* m_pImage;
    bool m_bOwnsImage;
    mutable std::recursive_mutex m_Mutex;
    std::string m_strName;
    bool m_bLive;
    ILightNodeProjectSettings* m_pProjectSettings;
};
