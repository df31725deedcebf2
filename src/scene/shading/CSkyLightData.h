#pragma once

#include "scene/shading/CGradientLightData.h"
#include "scene/shading/CNodeDataBase.h"
#include "scene/shading/CSkyModel.h"

#include <Imath/ImathVec.h>

#include <memory>

// Parameters of the physical sky shader: the sky model, the horizon record whose luminosity
// curve gives the alpha by height, and the solar-disc record whose luminosity curve shapes the
// sun's edge. The light's square is a whole sky dome: U once around the horizon, V from the
// zenith (0) to the nadir (1).
class CSkyLightData : public CNodeDataBase
{
public:
    using CSkyModel = ::CSkyModel;

    CSkyLightData();
    CSkyLightData(const CSkyLightData& other);
    ~CSkyLightData() override = default;

    // Re-initialises this record's own model from the other's parameters and copies the rest.
    CSkyLightData& operator=(const CSkyLightData& other);

    bool SaveProjectToStream(std::string& text) override;
    bool LoadProjectFromStream(const char** cursor, int version,
                               const std::string& projectFolder) override;

    void GetThetaGammaFromUV(float u, float v, float& theta, float& gamma) const;
    // The colour of the pixel at (u, v): sky and sun radiance, alpha from the horizon curve.
    void GetColour(float u, float v, Imath::V4f& rgba) const;

    std::unique_ptr<CSkyModel> m_pSkyModel;
    CGradientLightData m_HorizonData;
    bool m_bHorizonLogFalloff = false;
    CGradientLightData m_SolarDiskData;
    bool m_bSolarDiskLogFalloff = false;
};
