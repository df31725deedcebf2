#include "scene/lightnode/CLiveRenderData.h"

CLiveRenderData::CLiveRenderData(unsigned height)
{
    CLiveRenderData::Initialise(height, 0.0f, 0.0f, 1.0f);
}

void CLiveRenderData::Initialise(unsigned height, float horizontalOffset, float verticalOffset,
                                 float scale)
{
    m_nHeight = static_cast<int>(height);
    m_nWidth = 2 * m_nHeight;
    m_fHorizontalOffset = horizontalOffset;
    m_fVerticalOffset = verticalOffset;
    m_fScale = scale;
}
