#pragma once

struct CCacheColour;

// The render view's picture, as the production render takes its snapshot.
class IRenderViewImage
{
public:
    // The view's image as displayed: width x height pixels, row after row, in a new array
    // (array new) that the caller frees. False, and nothing allocated, when there is none.
    virtual bool GetTransformedRenderViewData(CCacheColour*& data, int& width, int& height) = 0;

protected:
    ~IRenderViewImage() = default;
};
