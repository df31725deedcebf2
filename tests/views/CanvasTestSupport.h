#pragma once

// A canvas on the fake controller and a real project, and the finished render jobs the render
// managers would hand it.
#include "FakeController.h"

#include "core/CCacheColour.h"
#include "render/CRenderJob.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CHdrCanvas.h"
#include "views/IPixelProbe.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Remembers the last colour the canvas showed it.
class CCanvasProbeRecorder : public IPixelProbe
{
public:
    void OverColour(const Imath::Color4<float>& colour, unsigned flags) override
    {
        m_Colour = colour;
        m_nFlags = flags;
        ++m_nCount;
    }

    Imath::Color4<float> m_Colour{0.0f, 0.0f, 0.0f, 0.0f};
    unsigned m_nFlags = 0;
    int m_nCount = 0;
};

// A finished job as a render manager hands it over, made for the target's frame when it was
// built; frees on destruction whatever images the canvas did not take.
class CFinishedCanvasJob
{
public:
    using PixelFunction = std::function<CCacheColour(int x, int y)>;

    // One light's slice (job type 4) for the target at its current size.
    CFinishedCanvasJob(IRenderRequester& requester, CLiveRenderSettings& target,
                       CLNSuperLight* light, const PixelFunction& pixels, bool live)
        : m_pJob(new CRenderJob(requester, nullptr))
    {
        Prepare(target, JT_CANVAS_SLICE_UPDATE, live, false);
        m_pJob->m_pNode = light;
        m_pJob->m_pOwnImage = Image(target, pixels);
        m_pJob->m_ppOutputImage = &m_pJob->m_pOwnImage;
    }

    // Every light's slice (job type 3), in the order given.
    CFinishedCanvasJob(IRenderRequester& requester, CLiveRenderSettings& target,
                       const std::vector<std::pair<CLNSuperLight*, PixelFunction>>& slices,
                       bool live, bool force)
        : m_pJob(new CRenderJob(requester, nullptr))
    {
        Prepare(target, JT_CANVAS_UPDATE, live, force);
        for (const auto& slice : slices)
            m_pJob->m_vecSliceList.push_back(
                {{slice.first, Image(target, slice.second)}, slice.first->GetMasterBlend()});
    }

    // A resize of the target to its current height (job type 5).
    CFinishedCanvasJob(IRenderRequester& requester, CLiveRenderSettings& target)
        : m_pJob(new CRenderJob(requester, nullptr))
    {
        Prepare(target, JT_RESIZE_REQUEST, false, false);
    }

    ~CFinishedCanvasJob()
    {
        delete[] m_pJob->m_pOwnImage;
        for (CRenderJob::SliceEntry& entry : m_pJob->m_vecSliceList)
            delete[] entry.first.second;
    }

    CFinishedCanvasJob(const CFinishedCanvasJob&) = delete;
    CFinishedCanvasJob& operator=(const CFinishedCanvasJob&) = delete;

    CRenderJob* operator->() const { return m_pJob.get(); }
    CRenderJob* Get() const { return m_pJob.get(); }

    static PixelFunction Flat(CCacheColour colour)
    {
        return [colour](int, int) { return colour; };
    }

private:
    void Prepare(CLiveRenderSettings& target, eJobType type, bool live, bool force)
    {
        m_pJob->m_eJobType = type;
        m_pJob->m_pTargetRenderData = &target;
        m_pJob->m_bForRenderer = live;
        m_pJob->m_bForceAllNodes = force;
        m_pJob->InitialiseSize(target.GetHeight());
        if (type != JT_RESIZE_REQUEST)
            m_pJob->m_pFrame = target.GetFrame();
    }

    static CCacheColour* Image(const CLiveRenderSettings& target, const PixelFunction& pixels)
    {
        const int width = target.GetWidth();
        const int height = target.GetHeight();
        auto* image = new CCacheColour[static_cast<size_t>(width) * height];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image[static_cast<size_t>(y) * width + x] = pixels(x, y);
        return image;
    }

    std::unique_ptr<CRenderJob> m_pJob;
};

// A canvas of the given height on the fake controller, over a real project whose lights the
// tests add.
class CanvasFixture : public ::testing::Test
{
protected:
    explicit CanvasFixture(int height = 8)
        : m_Project(m_Fake, m_Fake)
        , m_pCanvas(std::make_unique<CHdrCanvas>(nullptr, height, m_Project, m_Fake, m_Fake,
                                                 m_Fake, m_Fake, m_Fake, m_Fake, m_Probe))
    {
    }

    ~CanvasFixture() override { m_pCanvas.reset(); }

    // A new light at the end of the project's list (so on top), known to the fake's accessor.
    CLNSuperLight* AddLight(const wchar_t* name, eBlendModeTypes blend = eBMT_Add,
                            float longitude = 3.1415927f, float latitude = 1.5707964f)
    {
        auto* light = new CLNSuperLight(eLNT_SuperLight, m_Fake, m_Fake);
        light->m_nNodeId = ++m_nNextId;
        light->UpdateName(name);
        light->m_eMasterBlend = blend;
        light->UpdatePosition(longitude, latitude);
        m_Project.AddNode(std::unique_ptr<CLightNodeBase>(light));
        m_Fake.m_vecNodes.push_back(light);
        return light;
    }

    // The pixel of a target, as floats.
    static CCacheColour Pixel(const CLiveRenderData& target, int x, int y)
    {
        return target.GetImage()[static_cast<size_t>(y) * target.GetWidth() + x];
    }

    void SendMouse(QEvent::Type type, const QPointF& position, Qt::MouseButton button,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, position, m_pCanvas->mapToGlobal(position.toPoint()), button,
                          buttons, modifiers);
        QCoreApplication::sendEvent(m_pCanvas.get(), &event);
    }

    // A press, moves through the points and a release at the last one.
    void Drag(const std::vector<QPointF>& points, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        SendMouse(QEvent::MouseButtonPress, points.front(), button, modifiers);
        for (size_t i = 1; i < points.size(); ++i)
            SendMouse(QEvent::MouseMove, points[i], button, modifiers);
        SendMouse(QEvent::MouseButtonRelease, points.back(), button, modifiers);
    }

    CFakeController m_Fake;
    RUZOrAvaruziVazoridu m_Project;
    CCanvasProbeRecorder m_Probe;
    std::unique_ptr<CHdrCanvas> m_pCanvas;
    uint32_t m_nNextId = 0;
};
