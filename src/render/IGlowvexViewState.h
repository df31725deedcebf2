#pragma once

#include "core/eUpVector.h"
#include "kit/eRenderViewOperationMode.h"

// The render view state the navigator and the views read.
class IGlowvexViewState
{
public:
    virtual ~IGlowvexViewState() = default;

    virtual bool GetWindowSize(int& width, int& height) = 0;
    virtual eUpVector GetUpVector() = 0;
    virtual eRenderViewOperationMode GetRenderViewMode() = 0;
    virtual bool IsGlowvexPaused() = 0;
};
