/*
 * Lets controller tests run without real panels, dialogs or a renderer. Each fake implements or
 * extends an interface the controller calls, counts or stores what it is given, and replies from
 * public members that a test sets beforehand. Unless told otherwise the dialogs answer as if
 * cancelled and traces miss. Node pointers kept here are borrowed, so they are good only while the
 * node lives.
 */
#pragma once

// Stand-ins for the property panel, dialogs and render view, recording what the
// controller tells them, and a render manager counting the node preview's renders.

#include "app/CMainUI.h"
#include "app/INodeDialogs.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CLightPaintData.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "scene/lightnode/IGlowvexInternalComms.h"
#include "../scene/CNullRenderManager.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// The controller's own node GUI handler over the controller, counting the panel refreshes.
class CFakeNodeGuiHandler final : public CSuperLightNodeGuiHandler
{
public:
    // The controller itself serves as nearly every interface the handler needs; only the core is
    // fetched from it.
    explicit CFakeNodeGuiHandler(CMainUI& c)
        : CSuperLightNodeGuiHandler(c, c, c, c, c, c, c, c, c, c, c, c, c, c.GetCore(), c, c)
    {
    }
    // Replaces the base class's refresh entirely: the call is counted and no widget is touched.
    void UpdateProperties() override { ++m_nUpdates; }
    float GetDisplayValueScalar() override { return 2.5f; }

    int m_nUpdates = 0;
};

// Counts the light-node renders asked of it (the node preview's); answers none.
class CCountingRenderManager final : public CNullRenderManager
{
public:
    // Answering null means no job ever exists, so a test checks the number of requests and the
    // last node, not a picture.
    CRenderJob* RequestLightNodeRender(IRenderRequester&, unsigned, eJobType, unsigned, unsigned,
                                       CLightNodeBase& node, const std::string&,
                                       const std::string&, const std::string&, float,
                                       const int*, eChannels, bool) override
    {
        ++m_nRenders;
        m_pLastNode = &node;
        return nullptr;
    }

    int m_nRenders = 0;
    CLightNodeBase* m_pLastNode = nullptr;
};

class CFakeNodeDialogs final : public INodeDialogs
{
public:
    std::string GetText(const std::string& title, const std::string& prompt,
                        const std::string& initial) override
    {
        m_vAsked.push_back(title + "|" + prompt + "|" + initial);
        // Runs after the question is recorded and before an answer is taken, so a test can change
        // the scene, or queue the answer, while the dialog counts as open.
        if (m_fnWhileOpen)
            m_fnWhileOpen();
        // Answers are used in the order queued. Once they run out, the empty text is returned.
        if (m_dqAnswers.empty())
            return std::string();
        const std::string answer = m_dqAnswers.front();
        m_dqAnswers.pop_front();
        return answer;
    }
    void ShowError(const std::string& text) override { m_vErrors.push_back(text); }
    eChoice ChooseLight(const std::vector<CLightNodeBase*>& candidates,
                        CLightNodeBase*& chosen) override
    {
        m_vCandidates = candidates;
        // The caller's pointer is written only on acceptance; with any other choice it keeps the
        // value it came with.
        if (m_eChoice == eC_Accepted)
            chosen = m_pChoice;
        return m_eChoice;
    }

    std::deque<std::string> m_dqAnswers;
    std::vector<std::string> m_vAsked;
    std::vector<std::string> m_vErrors;
    std::function<void()> m_fnWhileOpen;
    eChoice m_eChoice = eC_Cancelled;
    CLightNodeBase* m_pChoice = nullptr;
    std::vector<CLightNodeBase*> m_vCandidates;
};

// The renderer bridge: every trace answers the data given; the camera looks along m_vLook from
// (0, 0, 5) with Y up, and a camera set is recorded.
class CFakeRenderView final : public IGlowvexInternalComms
{
public:
    // Hit distance, reflection, illumination and view-ray canvas points of the next traces.
    void SetTrace(float distance, Imath::V2f reflection, Imath::V2f illumination,
                  Imath::V2f viewRay)
    {
        // Starts from a fresh record so that nothing of an earlier trace remains. The values are
        // then copied as bytes to their offsets within the blocks.
        m_Data = CLightPaintData();
        std::memcpy(m_Data.m_aHitBlock + CLightPaintData::sm_nHitDistanceOffset, &distance,
                    sizeof distance);
        std::memcpy(m_Data.m_aReflectionBlock + CLightPaintData::sm_nUVOffset, &reflection,
                    sizeof reflection);
        std::memcpy(m_Data.m_aIlluminationBlock + CLightPaintData::sm_nUVOffset, &illumination,
                    sizeof illumination);
        m_Data.m_afViewRayUV[0] = viewRay.x;
        m_Data.m_afViewRayUV[1] = viewRay.y;
        m_bTraces = true;
    }

    bool RequestTraceRay(unsigned, unsigned, CLightPaintData& result) override
    {
        ++m_nTraces;
        if (!m_bTraces)
            return false;
        // The assignment below overwrites the whole result, so the caller's mouse event is saved
        // first and put back after it. A refused trace is counted too, but leaves the result
        // alone.
        const CLightPaintMouseEvent event = result.m_Event;
        result = m_Data;
        result.m_Event = event;
        return true;
    }
    bool RequestGetCameraWorldTranslation(Imath::V3f&) override { return false; }
    bool RequestGetCameraWorldLookPos(Imath::V3f& direction) override
    {
        direction = m_vLook;
        return true;
    }
    bool RequestGetCameraMatrix(float* details) override
    {
        // The first 16 values are the matrix, with the position (0, 0, 5) in its last row. It is
        // fixed and does not follow m_vLook. The caller's buffer must hold 21 floats.
        const float camera[21] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1,
                                  36, 0, 0, 36, 1};
        std::copy(camera, camera + 21, details);
        return true;
    }
    bool RequestGetUpVector(int& up) override
    {
        up = 1;
        return true;
    }
    bool RequestSetCameraMatrix(float* details) override
    {
        // Copies the 21 values, since the caller's buffer need not outlast the call.
        m_vCamera.assign(details, details + 21);
        ++m_nMoves;
        return true;
    }
    bool RequestStopRendering() override { return true; }
    bool RequestStartRendering() override { return true; }

    CLightPaintData m_Data;
    bool m_bTraces = false;
    int m_nTraces = 0;
    Imath::V3f m_vLook{0.0f, 0.0f, -1.0f};
    std::vector<float> m_vCamera;
    int m_nMoves = 0;
};
