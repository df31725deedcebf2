#pragma once

#include <Imath/ImathVec.h>

#include <cstdint>

// One mouse event of the real-time render view, as light paint keeps it (copied by value).
class CLightPaintMouseEvent
{
public:
    // Bits of m_nKind; a release is the value eRelease alone.
    enum eEventKind : uint32_t
    {
        ePress = 1,
        eRelease = 2,
        eMove = 4
    };
    enum eMouseButton : uint32_t
    {
        eLeft = 1,
        eMiddle = 2,
        eRight = 4
    };
    // Bits of m_nModifiers.
    enum eModifier : uint32_t
    {
        eShift = 1,
        eControl = 2,
        eAlt = 4
    };

    uint32_t m_nKind = 0;
    uint32_t m_nButton = 0;
    uint32_t m_nModifiers = 0;
    int32_t m_nWindowX = 0;
    int32_t m_nWindowY = 0;
    // Pixel of the rendered image through which the selection ray is traced.
    uint32_t m_nTraceX = 0;
    uint32_t m_nTraceY = 0;
    Imath::V3f m_vCameraPos{0.0f, 0.0f, 0.0f};
};

static_assert(sizeof(CLightPaintMouseEvent) == 40, "light-paint events are 40 bytes");
