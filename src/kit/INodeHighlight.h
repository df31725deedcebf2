#pragma once

// Told which row's entry the pointer is over in a list box (the light list highlights the light
// on the canvas).
class INodeHighlight
{
public:
    virtual void StartHighlightNode(void* itemData) = 0;
    virtual void StopHighlightNode(void* itemData) = 0;
    virtual void HighlightSingleNode(void* itemData) = 0;
    virtual void StopAllHighlighting() = 0;

protected:
    ~INodeHighlight() = default;
};
