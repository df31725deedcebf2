/*
 * Holds a pixel array that is either its own, deleted here, or lent by a caller, with one flag
 * telling the two apart. Initialise and ShowImage delete an own array before they swap the pointer
 * and leave a lent one alone. The mutex is recursive because locking methods call each other, as
 * Initialise does with ZeroImageData.
 */
#include "scene/lightnode/CLiveRenderDataBase.h"

#include "core/CCacheColour.h"

#include <QDebug>

#include <algorithm>

CLiveRenderDataBase::CLiveRenderDataBase(int width, int height, CCacheColour* image,
                                         bool ownsImage, eRawFormat, bool live,
                                         ILightNodeProjectSettings* settings)
    : m_nWidth(width)
    , m_nHeight(height)
    , m_pImage(image)
    , m_bOwnsImage(ownsImage)
    , m_bLive(live)
    , m_pProjectSettings(settings)
{
}

CLiveRenderDataBase::~CLiveRenderDataBase()
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (m_bOwnsImage)
        delete[] m_pImage;
}

int CLiveRenderDataBase::GetWidth() const
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_nWidth;
}

int CLiveRenderDataBase::GetHeight() const
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_nHeight;
}

void CLiveRenderDataBase::Initialise(int width, int height)
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // A lent image goes to the other branch even when the size matches, because the zeroing at the
    // end would otherwise overwrite the caller's pixels.
    if (width == m_nWidth && height == m_nHeight && m_pImage && m_bOwnsImage) {
        qWarning("Reallocting skipped as buffer same size");
    } else {
        if (m_bOwnsImage)
            delete[] m_pImage;
        m_pImage = nullptr;
        qWarning("Reallocting render data to width height [%d x %d]", width, height);
        // A negative size becomes 0 so that the product below cannot turn into a huge size_t.
        m_nWidth = std::max(width, 0);
        m_nHeight = std::max(height, 0);
        m_pImage = new CCacheColour[static_cast<size_t>(m_nWidth) * m_nHeight]();
        m_bOwnsImage = true;
    }
    ZeroImageData();
}

void CLiveRenderDataBase::ShowImage(CCacheColour* image)
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // The same pointer has to return before the delete below, which would free the image about to
    // be shown.
    if (image == m_pImage || (!image && m_bOwnsImage))
        return;
    if (m_bOwnsImage)
        delete[] m_pImage;
    m_pImage = image;
    m_bOwnsImage = !image;
    if (!image)
        m_pImage = new CCacheColour[static_cast<size_t>(m_nWidth) * m_nHeight]();
}

void CLiveRenderDataBase::ZeroImageData()
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (m_pImage)
        std::fill_n(m_pImage, static_cast<size_t>(m_nWidth) * m_nHeight,
                    CCacheColour{0.0f, 0.0f, 0.0f, 0.0f});
    qWarning("CLiveRenderDataBase::ZeroImageData: %s", m_strName.c_str());
}
