#pragma once

// Lets a node's projection ask whether its matrices are current and have them recomputed.
class IMatrixValidation
{
public:
    virtual ~IMatrixValidation() = default;

    virtual bool AreMatriciesValid() = 0;
    virtual void RecalcualteMatricies() = 0;
};
