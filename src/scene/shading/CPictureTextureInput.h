#pragma once

#include <OpenImageIO/imageio.h>

#include <memory>

struct CImagePixels;

// How the shared image cache reads a picture the program has already read: tiles of 64 x 64
// float pixels copied from it, never a file. The picture is looked up by name when the cache
// opens it (CSharedTextureSystem::FindPicture) and held only while a tile is copied, so the
// lights that use it own it; once they let go, reads fail and the lookups are black.
class CPictureTextureInput : public OIIO::ImageInput
{
public:
    // The creator handed to the image cache.
    static OIIO::ImageInput* Create() { return new CPictureTextureInput; }

    const char* format_name() const override { return "picture"; }
    bool open(const std::string& name, OIIO::ImageSpec& spec) override;
    bool close() override;
    bool read_native_scanline(int subimage, int miplevel, int y, int z, void* data) override;
    bool read_native_tile(int subimage, int miplevel, int x, int y, int z, void* data) override;

private:
    std::shared_ptr<const CImagePixels> Picture(int subimage, int miplevel);

    std::weak_ptr<const CImagePixels> m_pPicture;
};
