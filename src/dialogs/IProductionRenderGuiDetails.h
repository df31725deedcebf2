#pragma once

#include <vector>

class QImage;

// What the production render dialog tells of the chosen output: size, orientation and file
// options. The dialog is its only implementer.
class IProductionRenderGuiDetails
{
public:
    virtual const QImage* GetExportPreview() = 0;
    virtual int GetExportWidth() = 0;
    // The largest preset width; the custom width is not considered.
    virtual int GetLargestExportSize() = 0;
    // The preset widths, with the custom width in its sorted place when it is chosen.
    virtual void GetSortedExportSizes(std::vector<int>& sizes) = 0;
    virtual bool HasBackplateToRender() = 0;
    virtual bool FlipOutput() = 0;
    // Degrees.
    virtual float GetOutputRotation() = 0;
    virtual int GetTargetHostId() = 0;
    virtual int GetTargetRendererId() = 0;
    // The EXR bit depth (eFileFormatOptions).
    virtual int GetFileFormatOption() = 0;
    virtual bool TileOutputImage() = 0;
    virtual bool MipmapOutputImage() = 0;

protected:
    ~IProductionRenderGuiDetails() = default;
};
