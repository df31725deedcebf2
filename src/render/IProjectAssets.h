#pragma once

#include <string>
#include <vector>

class CProjectAsset;

// The project's external files as the project assets dialog sees and changes them: the render
// view's model and backplate, and the images the light nodes use. Served by the application
// controller.
class IProjectAssets
{
public:
    virtual ~IProjectAssets() = default;

    virtual void UpdateGlowvexBackplate(const char* file) = 0;
    // Loads the model into the render view and records it as the project's model.
    virtual void Update3DModel(const char* file) = 0;
    // Sets the image of one slot of a node; nothing when the node does not exist.
    virtual void UpdateReferencedImages(int nodeId, unsigned assetIndex, const char* path) = 0;
    virtual const char* GetCurrentGlowvexBackplate() = 0;
    virtual const char* GetCurrent3DModel() = 0;
    // The application folder followed by "default.mi".
    virtual void GetDefaultModel(std::string& path) = 0;
    // Appends the images of every light node in list order.
    virtual void GetReferencedImages(std::vector<CProjectAsset>& assets) = 0;
};
