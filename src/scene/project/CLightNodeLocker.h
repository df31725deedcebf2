#pragma once

#include <vector>

class CLightNodeBase;
class CLNSuperLight;
class CLiveRenderSettings;
class RUZOrAvaruziVazoridu;

// Holds the project's node-list lock from construction to destruction; the list operations
// below are called while it is held.
class CLightNodeLocker
{
public:
    explicit CLightNodeLocker(RUZOrAvaruziVazoridu& project);
    virtual ~CLightNodeLocker();
    CLightNodeLocker(const CLightNodeLocker&) = delete;
    CLightNodeLocker& operator=(const CLightNodeLocker&) = delete;

    // Unlocks early; the destructor then does nothing.
    void Unlock();

    // Clears lights and fills it with the super lights of the list, in list order.
    void GetCurrentSuperlightList(std::vector<CLNSuperLight*>& lights) const;
    // Appends, in list order, every renderable, pickable and unlocked node whose shape covers
    // the canvas point (u, v) of the render target.
    void GetNodesUnderUVPos(float u, float v, const CLiveRenderSettings& target,
                            std::vector<CLightNodeBase*>& nodes) const;

private:
    RUZOrAvaruziVazoridu* m_pProject;
    bool m_bLocked;
};
