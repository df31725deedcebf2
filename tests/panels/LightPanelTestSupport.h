#pragma once

#include "FakeController.h"

#include "render/CRenderJob.h"
#include "render/IRenderRequester.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <QImage>

#include <memory>
#include <string>
#include <vector>

// A super light with an id and a name, notifying the fake controller.
inline std::unique_ptr<CLNSuperLight> MakeLight(CFakeController& controller, unsigned id,
                                                const std::wstring& name = L"Light")
{
    auto light = std::make_unique<CLNSuperLight>(eLNT_SuperLight, controller, controller);
    light->m_nNodeId = id;
    light->UpdateName(name);
    return light;
}

// The fake controller as a render manager that keeps every light-node request and, when asked,
// answers it at once with a test picture: red = 10 x column, green = 10 x row, blue = the low
// byte of the job id.
class CSyncRenderManager : public CFakeController
{
public:
    struct CRequest
    {
        IRenderRequester* m_pRequester;
        unsigned m_nJobId;
        eJobType m_eType;
        unsigned m_nWidth;
        unsigned m_nHeight;
        CLightNodeBase* m_pNode;
        std::string m_strColourSpace;
        std::string m_strView;
        std::string m_strDisplay;
        float m_fExposure;
        std::vector<int> m_vecMask;
        eChannels m_eChannel;
        bool m_bDisplayImage;
    };

    CRenderJob* RequestLightNodeRender(IRenderRequester& requester, unsigned jobId, eJobType type,
                                       unsigned width, unsigned height, CLightNodeBase& node,
                                       const std::string& colourSpace, const std::string& view,
                                       const std::string& display, float exposure,
                                       const int* channelMask, eChannels channel,
                                       bool displayImage) override
    {
        m_vecRequests.push_back({&requester, jobId, type, width, height, &node, colourSpace, view,
                                 display, exposure,
                                 std::vector<int>(channelMask, channelMask + 4), channel,
                                 displayImage});
        if (m_bAnswer)
            Answer(m_vecRequests.back());
        return nullptr;
    }

    // Completes a request with the test picture; the job is gone when this returns.
    static void Answer(const CRequest& request, bool withPixels = true)
    {
        CRenderJob job(*request.m_pRequester, nullptr);
        job.m_nDuplicateKind = request.m_nJobId;
        job.m_eJobType = request.m_eType;
        job.InitialiseSize(static_cast<int>(request.m_nWidth), static_cast<int>(request.m_nHeight));
        std::vector<unsigned char> pixels(size_t(request.m_nWidth) * request.m_nHeight * 3);
        for (unsigned y = 0; y < request.m_nHeight; ++y)
            for (unsigned x = 0; x < request.m_nWidth; ++x) {
                unsigned char* p = &pixels[(size_t(y) * request.m_nWidth + x) * 3];
                p[0] = static_cast<unsigned char>(x * 10);
                p[1] = static_cast<unsigned char>(y * 10);
                p[2] = static_cast<unsigned char>(request.m_nJobId & 0xFF);
            }
        job.m_pDisplayImage = withPixels ? pixels.data() : nullptr;
        request.m_pRequester->RenderComplete(&job);
        job.m_pDisplayImage = nullptr;
    }

    // The colour the test picture has at a pixel.
    static QRgb PictureColour(unsigned jobId, int x, int y)
    {
        return qRgb((x * 10) & 0xFF, (y * 10) & 0xFF, static_cast<int>(jobId & 0xFF));
    }

    std::vector<CRequest> m_vecRequests;
    bool m_bAnswer = false;
};
