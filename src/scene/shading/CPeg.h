#pragma once

#include <atomic>

// One stop of a gradient: a colour packed 0xAARRGGBB in the low 32 bits (the top byte is kept
// but not interpreted), a position from 0 to 1 and a process-wide unique id (never saved).
class CPeg
{
public:
    CPeg() = default;
    CPeg(unsigned long colour, float position, int id)
        : m_nColour(colour), m_fPosition(position), m_nId(id)
    {
    }

    // Hands out the next id.
    static int NewId() { return ++uniqueID; }

    unsigned long m_nColour = 0;
    float m_fPosition = 0.0f;
    int m_nId = 0;

    static std::atomic<int> uniqueID;
};
