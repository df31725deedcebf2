#pragma once

// Progress of a production render. The text and the progress steps may come from render
// threads; the title, hide and close are called on the GUI thread.
class IProgressCallback
{
public:
    virtual void SetProgressBarTitle(const char* text) = 0;
    virtual void SetProgressBarText(const char* text) = 0;
    virtual void UpdateProgressBar(float progress) = 0;
    virtual void HideProgressBar() = 0;
    virtual void CloseProgressBar() = 0;

protected:
    ~IProgressCallback() = default;
};
