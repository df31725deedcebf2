#pragma once

class CGradient;

// The falloff source of the custom falloff editor: a grey falloff gradient and its log flag.
class ICurrentNodeCustomFalloffChange
{
public:
    virtual CGradient& AccessCurrentNodeFalloffGradient() = 0;
    virtual const CGradient& GetCurrentNodeFalloffGradient() = 0;
    // The node takes over the gradient and the log flag; with addToUndo as one undo step.
    virtual void CurrentNodeFalloffChanged(const CGradient& gradient, bool logTransform,
                                           bool addToUndo) = 0;
    virtual bool LogTransform() = 0;
    virtual void LogTransformChanged(bool logTransform) = 0;

protected:
    ~ICurrentNodeCustomFalloffChange() = default;
};
