#pragma once

#include <cstdint>

// Up axis of a 3D scene, of the real-time renderer and of the host; 32 bits on the wire.
enum eUpVector : uint32_t
{
    eUpVector_Y = 1,
    eUpVector_Z = 2,
};
