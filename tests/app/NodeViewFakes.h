#pragma once

// Stand-ins for the light list, property panel, light controls, node preview, dialogs
// and render view, recording what the controller tells them.

#include "app/ILightControlPanel.h"
#include "app/ILightListView.h"
#include "app/INodeDialogs.h"
#include "app/INodeGuiHandler.h"
#include "app/INodePreview.h"
#include "app/IRenderViewLink.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CLightPaintData.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "scene/lightnode/IGlowvexInternalComms.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// Rows in display order: the top row first.
class CFakeLightList final : public ILightListView
{
public:
    void AddItem(CLightNodeBase& node, const CLightNodeBase* after) override
    {
        auto at = std::find(m_vRows.begin(), m_vRows.end(), after);
        at = (after == nullptr || at == m_vRows.end()) ? m_vRows.begin() : at;
        const auto inserted = m_vRows.insert(at, &node);
        m_nCurrent = static_cast<int>(inserted - m_vRows.begin());
    }
    void RemoveItem(const CLightNodeBase& node) override
    {
        auto at = std::find(m_vRows.begin(), m_vRows.end(), &node);
        if (at == m_vRows.end())
            return;
        const int index = static_cast<int>(at - m_vRows.begin());
        m_vRows.erase(at);
        if (index == m_nCurrent)
            m_nCurrent = -1;
        else if (index < m_nCurrent)
            --m_nCurrent;
    }
    CLightNodeBase* GetCurrentItemNode() const override
    {
        return m_nCurrent < 0 ? nullptr : m_vRows[static_cast<size_t>(m_nCurrent)];
    }
    void ForceSelection(int id) override
    {
        m_nCurrent = -1;
        for (size_t i = 0; i < m_vRows.size(); ++i)
            if (static_cast<int>(m_vRows[i]->m_nNodeId) == id)
                m_nCurrent = static_cast<int>(i);
    }
    bool MoveCurrentItemUp() override
    {
        if (m_nCurrent <= 0)
            return false;
        std::swap(m_vRows[static_cast<size_t>(m_nCurrent)],
                  m_vRows[static_cast<size_t>(m_nCurrent - 1)]);
        --m_nCurrent;
        return true;
    }
    bool MoveCurrentItemDown() override
    {
        if (m_nCurrent < 0 || static_cast<size_t>(m_nCurrent) + 1 >= m_vRows.size())
            return false;
        std::swap(m_vRows[static_cast<size_t>(m_nCurrent)],
                  m_vRows[static_cast<size_t>(m_nCurrent + 1)]);
        ++m_nCurrent;
        return true;
    }
    void SwapItems(int firstId, int secondId) override
    {
        auto first = Row(firstId);
        auto second = Row(secondId);
        if (first != m_vRows.end() && second != m_vRows.end())
            std::iter_swap(first, second);
    }
    void RefreshVisualState(int) override {}
    void RefreshThumbnail(const CLightNodeBase&) override { ++m_nThumbnails; }
    void Repaint() override { ++m_nRepaints; }

    std::vector<CLightNodeBase*>::iterator Row(int id)
    {
        return std::find_if(m_vRows.begin(), m_vRows.end(), [id](CLightNodeBase* node) {
            return static_cast<int>(node->m_nNodeId) == id;
        });
    }

    std::vector<CLightNodeBase*> m_vRows;
    int m_nCurrent = -1;
    int m_nThumbnails = 0;
    int m_nRepaints = 0;
};

class CFakeNodeGuiHandler final : public INodeGuiHandler
{
public:
    void UpdateProperties() override { ++m_nUpdates; }
    void PropertyChanged(int, bool) override {}
    void MovingToDifferentNodeHandler() override { ++m_nMoves; }
    float GetDisplayValueScalar() const override { return 2.5f; }

    int m_nUpdates = 0;
    int m_nMoves = 0;
};

class CFakeLightControlPanel final : public ILightControlPanel
{
public:
    void SetActive(bool active, bool, bool) override { m_bActive = active; }
    void SetInactive() override { m_bActive = false; }

    bool m_bActive = false;
};

class CFakeNodePreview final : public INodePreview
{
public:
    void RefreshFromSource(CLightNodeBase* node) override
    {
        m_pShown = node;
        ++m_nRenders;
    }
    void Repaint() override {}
    void SetPreviewVisible(bool) override {}

    CLightNodeBase* m_pShown = nullptr;
    int m_nRenders = 0;
};

class CFakeNodeDialogs final : public INodeDialogs
{
public:
    std::string GetText(const std::string& title, const std::string& prompt,
                        const std::string& initial) override
    {
        m_vAsked.push_back(title + "|" + prompt + "|" + initial);
        if (m_fnWhileOpen)
            m_fnWhileOpen();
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

// The renderer bridge's trace and the render view: every trace answers the data given.
class CFakeRenderView final : public IRenderViewLink, public IGlowvexInternalComms
{
public:
    // Hit distance, reflection, illumination and view-ray canvas points of the next traces.
    void SetTrace(float distance, Imath::V2f reflection, Imath::V2f illumination,
                  Imath::V2f viewRay)
    {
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
        const CLightPaintMouseEvent event = result.m_Event;
        result = m_Data;
        result.m_Event = event;
        return true;
    }
    bool RequestGetCameraWorldTranslation(Imath::V3f&) override { return false; }

    bool GetCameraWorldLookDirection(Imath::V3f& direction) override
    {
        direction = m_vLook;
        return true;
    }
    bool GetCameraWorldPosition(Imath::V3f& position) override
    {
        position = Imath::V3f(0.0f, 0.0f, 5.0f);
        return true;
    }
    bool GetCurrentCameraDistance(float& distance) override
    {
        distance = 1.0f;
        return true;
    }
    void MoveCamera(float* details) override
    {
        m_vCamera.assign(details, details + 21);
        ++m_nMoves;
    }
    void SetToPotentialInvalidViewState() override {}
    void SwitchToLightPaintMode(eLightPaintMode mode) override { m_eMode = mode; }

    CLightPaintData m_Data;
    bool m_bTraces = false;
    int m_nTraces = 0;
    Imath::V3f m_vLook{0.0f, 0.0f, -1.0f};
    std::vector<float> m_vCamera;
    int m_nMoves = 0;
    eLightPaintMode m_eMode = eLPM_Never;
};
