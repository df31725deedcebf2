#pragma once

// Progress of a production render; called from render threads.
class IProgressCallback
{
public:
    virtual void UpdateProgressBar(float progress) = 0;

protected:
    ~IProgressCallback() = default;
};
