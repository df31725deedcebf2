#pragma once

#include "scene/shading/CPeg.h"

class CGradient;

// Reads a gradient's pegs by index and appends pegs without sorting. Holds no lock.
class CGradientLocker
{
public:
    explicit CGradientLocker(CGradient& gradient) : m_rGradient(gradient) {}

    CPeg GetPeg(int index) const;
    // Appends behind the ordinary pegs; -1 (and no change) when the gradient is full, else the
    // peg's index. Logs when the gradient becomes full.
    int AppendPeg(const CPeg& peg);

private:
    CGradient& m_rGradient;
};
