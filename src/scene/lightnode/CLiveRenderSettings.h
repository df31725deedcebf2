#pragma once

#include "scene/lightnode/CCanvasFrame.h"
#include "scene/lightnode/CLiveRenderData.h"

#include <memory>
#include <vector>

// A canvas render target with the world direction of every pixel cached, so that rendering
// needs no trigonometry for a pixel's own direction. The size, window and directions together
// form the target's present frame, replaced whole under the mutex at every change.
class CLiveRenderSettings : public CLiveRenderData
{
public:
    // The first argument is not used. mirror: the map runs right to left in longitude.
    CLiveRenderSettings(bool, unsigned height, bool live, ILightNodeProjectSettings* settings,
                        bool mirror);
    // A canvas target of no project.
    CLiveRenderSettings(unsigned height, bool mirror);
    ~CLiveRenderSettings() override;

    // Skips a call that changes nothing; a change starts a new generation with a new frame.
    void Initialise(int height, float horizontalOffset, float verticalOffset, float scale,
                    bool flag) override;
    // The same window at a new height (the resize job).
    void UpdateRenderSize(int height);
    // A new window at the present height (a pan or zoom).
    void UpdateZoomWindow(float horizontalOffset, float verticalOffset, float scale, bool flag);
    // A direction cache of the frame's width x height.
    static std::vector<Imath::V3f> AllocateCacheMemory(const CCanvasFrame& frame);
    // Fills a direction cache from the frame's size, window and mirror flag.
    static void PopulateWorldDataCache(const CCanvasFrame& frame,
                                       std::vector<Imath::V3f>& directions);

    // The present frame; it stays as it is while the caller holds it.
    std::shared_ptr<const CCanvasFrame> GetFrame() const;
    bool IsMirrored() const { return m_bMirror; }

protected:
    // Every generation has its own frame: a job's frame tells whether its pixels are current.
    void GenerationStarted() override;

private:
    void MakeFrame();

    std::shared_ptr<const CCanvasFrame> m_pFrame;
    const bool m_bMirror;
};
