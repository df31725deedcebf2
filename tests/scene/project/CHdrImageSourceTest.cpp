/*
 * Tests an image holder that takes over a pixel array, looks pixels up by relative position and
 * converts them to HSV. Pixels arrive through UpdateData, and the getters show whether the image
 * is filled or empty. The tests also cover bad sizes and null pointers.
 */
#include "scene/project/CHdrImageSource.h"

#include <gtest/gtest.h>

namespace {

// The red channel holds the pixel's index, so a looked-up value tells which pixel was hit. The
// array comes from new[] and passes to the image in UpdateData.
CCacheColour* Ramp(int width, int height)
{
    CCacheColour* pixels = new CCacheColour[static_cast<size_t>(width) * height];
    for (int i = 0; i < width * height; ++i)
        pixels[i] = CCacheColour{static_cast<float>(i), 0.0f, 0.0f, 1.0f};
    return pixels;
}

} // namespace

TEST(CHdrImageSource, StartsEmptyAndClearsHarmlessly)
{
    CHdrImageSource image;
    EXPECT_EQ(image.GetPixels(), nullptr);
    image.ClearImageData();
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.GetPixelValue(0.5f, 0.5f), nullptr);
}

TEST(CHdrImageSource, UpdateReplacesAndPixelLookupFloorsPosition)
{
    CHdrImageSource image;
    image.UpdateData(Ramp(3, 3), 3, 3);
    image.UpdateData(Ramp(4, 2), 4, 2); // the first array is freed (checked under ASan)
    ASSERT_EQ(image.GetWidth(), 4);
    ASSERT_EQ(image.GetHeight(), 2);
    // Column 0.5 x 4 = 2 and row 0.5 x 2 = 1, so the index is 1 x 4 + 2 = 6.
    EXPECT_EQ(image.GetPixelValue(0.5f, 0.5f)->r, 6.0f);
    EXPECT_EQ(image.GetPixelValue(0.0f, 0.0f)->r, 0.0f);
    EXPECT_EQ(image.GetPixelValue(0.99f, 0.99f)->r, 7.0f);
    // Positions outside the image stay on its edge pixels.
    EXPECT_EQ(image.GetPixelValue(1.0f, 1.0f)->r, 7.0f);
    EXPECT_EQ(image.GetPixelValue(-3.0f, 0.0f)->r, 0.0f);
    image.ClearImageData();
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_EQ(image.GetWidth(), 0);
}

TEST(CHdrImageSource, InvalidSizeLeavesImageEmpty)
{
    CHdrImageSource image;
    // A zero height empties the width as well, so the two never disagree.
    image.UpdateData(Ramp(2, 2), 2, 0);
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    image.UpdateData(nullptr, 4, 4);
    EXPECT_EQ(image.GetWidth(), 0);
}

TEST(CHdrImageSource, HsvOfEveryPixel)
{
    CHdrImageSource image;
    // A marker address that is only compared, never dereferenced; it shows that a failed call
    // leaves the pointer alone.
    Imath::V3f* untouched = reinterpret_cast<Imath::V3f*>(0x10);
    Imath::V3f* hsv = untouched;
    EXPECT_FALSE(image.AllocateAndGenerateHSVData(&hsv));
    EXPECT_EQ(hsv, untouched);

    CCacheColour* pixels = new CCacheColour[3]{
        {1.0f, 0.0f, 0.0f, 0.25f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.5f, 0.5f, 1.0f}};
    image.UpdateData(pixels, 3, 1);
    EXPECT_FALSE(image.AllocateAndGenerateHSVData(nullptr));
    ASSERT_TRUE(image.AllocateAndGenerateHSVData(&hsv));
    EXPECT_EQ(hsv[0], Imath::V3f(0.0f, 1.0f, 1.0f));
    // Black has no hue or saturation, and both must come out as 0, not as the result of dividing
    // by zero.
    EXPECT_EQ(hsv[1], Imath::V3f(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(hsv[2].x, 0.5f, 1e-6f);
    EXPECT_NEAR(hsv[2].y, 1.0f, 1e-6f);
    EXPECT_NEAR(hsv[2].z, 0.5f, 1e-6f);
    // The HSV array belongs to the caller, whereas the pixels belong to the image.
    delete[] hsv;
}
