#pragma once

class IProgressCallback;

// What the production bands of a light read of one production render.
class CProductionRenderParameters
{
public:
    virtual ~CProductionRenderParameters() = default;

    bool m_bLongitudeFlip = false;      // the map runs right to left in longitude
    float m_fRotation = 0.0f;           // degrees: horizontal offset of the map
    bool m_bSuperSampling = true;       // 3 x 3 samples per pixel
    IProgressCallback* m_pProgressCallback = nullptr; // not owned; may be null
};
