#pragma once

#include <vector>

class CLNSuperLight;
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

private:
    RUZOrAvaruziVazoridu* m_pProject;
    bool m_bLocked;
};
