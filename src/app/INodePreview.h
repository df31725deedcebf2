#pragma once

class CLightNodeBase;

// The preview of the current node.
class INodePreview
{
public:
    virtual ~INodePreview() = default;

    // Re-renders the preview for the node.
    virtual void RefreshFromSource(CLightNodeBase* node) = 0;
    virtual void Repaint() = 0;
    virtual void SetPreviewVisible(bool visible) = 0;
};
