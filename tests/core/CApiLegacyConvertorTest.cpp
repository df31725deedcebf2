/*
 * Checks the conversion of light records between the current memory layout and the one used up to
 * version 14. For the older versions a converted copy comes back in a CApiObject; from 15 on the
 * object points at the caller's own record. Both transform layouts take 32 bytes, so the fields
 * after a transform keep their offsets, and only the bytes inside it differ.
 */
#include "core/CApiLegacyConvertor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies the value out with memcpy because the offsets used here need not suit the alignment of T:
// a 64-bit read at offset 12 is one such case. T must be trivially copyable.
template <typename T>
T FromBytes(const void* bytes, size_t offset = 0)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(bytes) + offset, sizeof value);
    return value;
}

CZARIMLightTransform SampleTransform()
{
    // Position, size, then rotation. The three angles differ and none is zero, so a lost or
    // misplaced angle shows.
    return {{1.5f, -2.0f, 3.25f}, {10.0f, 20.0f}, {0.1f, 0.2f, 0.3f}};
}

// Checks an older-layout transform at offset of bytes against the current one.
void ExpectLegacyTransform(const void* bytes, size_t offset, const CZARIMLightTransform& t)
{
    EXPECT_EQ(FromBytes<float>(bytes, offset + 0), t.Position.x);
    EXPECT_EQ(FromBytes<float>(bytes, offset + 4), t.Position.y);
    EXPECT_EQ(FromBytes<float>(bytes, offset + 8), t.Position.z);
    // One 64-bit read covers the eight bytes from 12 to 19, which must all be zero. They push the
    // size from offset 12 in the current layout to 20 here.
    EXPECT_EQ(FromBytes<uint64_t>(bytes, offset + 12), 0u); // reserved
    EXPECT_EQ(FromBytes<float>(bytes, offset + 20), t.Size.x);
    EXPECT_EQ(FromBytes<float>(bytes, offset + 24), t.Size.y);
    // The older layout has room for one angle only, which fills bytes 28 to 31.
    EXPECT_EQ(FromBytes<float>(bytes, offset + 28), t.Rotation.z);
}

} // namespace

TEST(ApiLegacyConvertor, CreatedRecordForCurrentAndOlderParties)
{
    CZARIMLightCreated created{};
    created.ID = 17;
    created.Transform = SampleTransform();
    created.eLightType = eZARIMLightTypeArea;
    created.Active = 1;
    created.VisibleToCamera = 1;
    created.eLightFalloff = eZARIMLightFalloffQuadratic;
    ZarimSetText(created.Name, "Softbox");

    CApiObject current;
    ASSERT_TRUE(CApiLegacyConvertor::ConvertFromCZARIMLightCreatedToLegacy(created, current, 15));
    // The same address shows that nothing was copied, so the record must outlive the object that
    // wraps it.
    EXPECT_EQ(current.GetData(), &created);
    EXPECT_EQ(current.GetDataSize(), 80u);

    CApiObject legacy;
    ASSERT_TRUE(CApiLegacyConvertor::ConvertFromCZARIMLightCreatedToLegacy(created, legacy, 14));
    // The checks below read older offsets, which would be meaningless if the object still pointed
    // at the current record.
    ASSERT_NE(legacy.GetData(), &created);
    ASSERT_EQ(legacy.GetDataSize(), 80u);
    const void* bytes = legacy.GetData();
    EXPECT_EQ(FromBytes<uint32_t>(bytes, 0), 17u);
    ExpectLegacyTransform(bytes, 4, created.Transform);
    // The ID takes 4 bytes and the transform 32, so the rest starts at 36 and runs for 44 bytes to
    // the end at 80. It must be the same in both layouts, byte for byte.
    EXPECT_EQ(std::memcmp(static_cast<const char*>(bytes) + 36,
                          reinterpret_cast<const char*>(&created) + 36, 44),
              0);

    CApiObject back;
    std::vector<char> copy(static_cast<const char*>(bytes), static_cast<const char*>(bytes) + 80);
    ASSERT_TRUE(CApiLegacyConvertor::ConvertFromLegacyToCZARIMLightCreated(copy.data(), back, 14));
    const auto restored = FromBytes<CZARIMLightCreated>(back.GetData());
    EXPECT_EQ(restored.ID, 17u);
    // The angle about x went in as 0.1 and has no place in the older layout, so it returns as zero
    // instead of stale data.
    EXPECT_EQ(restored.Transform.Rotation.x, 0.0f);
    EXPECT_EQ(restored.Transform.Rotation.z, 0.3f);
    EXPECT_EQ(ZarimGetText(restored.Name), "Softbox");
    EXPECT_EQ(restored.eLightFalloff, eZARIMLightFalloffQuadratic);
}

TEST(ApiLegacyConvertor, TransformLosesOnlyRotationsAboutXAndY)
{
    CZARIMLightTransform transform = SampleTransform();
    CApiObject legacy, back;
    ASSERT_TRUE(
        CApiLegacyConvertor::ConvertFromCZARIMLightTransformToLegacy(transform, legacy, 14));
    ASSERT_EQ(legacy.GetDataSize(), 32u);
    ExpectLegacyTransform(legacy.GetData(), 0, transform);
    ASSERT_TRUE(
        CApiLegacyConvertor::ConvertFromLegacyToCZARIMLightTransform(legacy.GetData(), back, 14));
    const auto restored = FromBytes<CZARIMLightTransform>(back.GetData());
    EXPECT_EQ(restored.Position.x, 1.5f);
    EXPECT_EQ(restored.Position.z, 3.25f);
    EXPECT_EQ(restored.Size.x, 10.0f);
    EXPECT_EQ(restored.Size.y, 20.0f);
    EXPECT_EQ(restored.Rotation.x, 0.0f);
    EXPECT_EQ(restored.Rotation.y, 0.0f);
    EXPECT_EQ(restored.Rotation.z, 0.3f);

    CApiObject wrapped;
    ASSERT_TRUE(
        CApiLegacyConvertor::ConvertFromLegacyToCZARIMLightTransform(&transform, wrapped, 15));
    // From version 15 the way back wraps the given pointer as well, without a copy.
    EXPECT_EQ(wrapped.GetData(), &transform);
}

TEST(ApiLegacyConvertor, TransformedRecordChangesLayoutAtVersion14)
{
    CZARIMLightTransformed transformed{9, SampleTransform()};
    // Version 14 is the last with the older layout, and 0 and 1 are treated just like it.
    for (unsigned version : {0u, 1u, 14u}) {
        CApiObject legacy;
        ASSERT_TRUE(CApiLegacyConvertor::ConvertFromCZARIMLightTransformedToLegacy(
            transformed, legacy, version));
        ASSERT_NE(legacy.GetData(), &transformed);
        ASSERT_EQ(legacy.GetDataSize(), 36u);
        EXPECT_EQ(FromBytes<uint32_t>(legacy.GetData()), 9u);
        ExpectLegacyTransform(legacy.GetData(), 4, transformed.Transform);
    }
    CApiObject current;
    ASSERT_TRUE(
        CApiLegacyConvertor::ConvertFromCZARIMLightTransformedToLegacy(transformed, current, 16));
    EXPECT_EQ(current.GetData(), &transformed);
}

TEST(ApiLegacyConvertor, OtherRecordsPassThroughAtEveryVersion)
{
    CZARIMThumbnail thumbnail{eZARIMThumbnailEnvironment, ZARIM_NO_LIGHT_ID, {}};
    CZARIMLightLiveUpdateRaw raw{};
    CZARIMLightProperties properties{};
    CZARIMLightPaint paint{};
    for (unsigned version : {1u, 14u, 15u}) {
        CApiObject a, b, c, d;
        ASSERT_TRUE(CApiLegacyConvertor::ConvertFromCZARIMThumbnailToLegacy(thumbnail, a, version));
        EXPECT_EQ(a.GetData(), &thumbnail);
        // Sizes are written as plain numbers so that a field added to one of these records fails
        // here, since outside parties depend on the exact size.
        EXPECT_EQ(a.GetDataSize(), 268u);
        ASSERT_TRUE(CApiLegacyConvertor::ConvertFromCZARIMLightLiveUpdateRawToLegacy(raw, b, version));
        EXPECT_EQ(b.GetData(), &raw);
        EXPECT_EQ(b.GetDataSize(), 24u);
        ASSERT_TRUE(
            CApiLegacyConvertor::ConvertFromLegacyToCZARIMLightProperties(&properties, c, version));
        EXPECT_EQ(c.GetData(), &properties);
        EXPECT_EQ(c.GetDataSize(), 48u);
        ASSERT_TRUE(CApiLegacyConvertor::ConvertFromCZARIMLightPaintToLegacy(paint, d, version));
        EXPECT_EQ(d.GetDataSize(), 36u);
    }
    CApiObject none;
    EXPECT_EQ(none.GetData(), nullptr);
    EXPECT_EQ(none.GetDataSize(), 0u);
    // Null input is refused even at version 15, where a record would merely be wrapped, and the
    // output object stays empty.
    EXPECT_FALSE(CApiLegacyConvertor::ConvertFromLegacyToCZARIMThumbnail(nullptr, none, 15));
    EXPECT_EQ(none.m_pContainer, nullptr);
    EXPECT_TRUE(CApiLegacyConvertor::TestConversions());
}
