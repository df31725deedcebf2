#pragma once

#include "core/Utf8Text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Fixed binary records of the host link, copied byte for byte into and out of message payloads
// and handed to host callbacks as they are. Integers and floats are 32 bits in the machine's
// byte order (little-endian); texts are zero-terminated inside their field and zero-filled.

enum eRawFormat : uint32_t
{
    eRawFormatRGBAFloat = 0, // four floats per pixel
};

enum eZARIMLightType : uint32_t
{
    eZARIMLightTypeArea = 0,
};

enum eZARIMLightFalloff : uint32_t
{
    eZARIMLightFalloffConstant = 0,
    eZARIMLightFalloffQuadratic = 1,
};

enum eZARIMLightPaintOperation : uint32_t
{
    eZARIMLightPaintReflection = 0,
    eZARIMLightPaintIllumination = 1,
    eZARIMLightPaintRim = 2,
};

enum eNewProjectOptions : uint32_t
{
    eNewProjectEmpty = 0,
    eNewProjectDefaultGradient = 1,
    eNewProjectImageBackground = 2,
};

// Proxy image format chosen by the host; 2 and 3 are texture formats.
enum eProxyFormat : uint32_t
{
    eProxyFormat0 = 0,
    eProxyFormat1 = 1,
    eProxyFormat2 = 2,
    eProxyFormat3 = 3,
};

enum eZARIMThumbnailType : uint32_t
{
    eZARIMThumbnailEnvironment = 0,
    eZARIMThumbnailAreaLight = 1,
};

// uLightID of a thumbnail that belongs to no light.
constexpr uint32_t ZARIM_NO_LIGHT_ID = 0xFFFFFFFF;

struct CZARIMVec2f
{
    float x;
    float y;
};

struct CZARIMVec3f
{
    float x;
    float y;
    float z;
};

// Placement of an area light in host space: size is the card's width (x) and height (y),
// rotation the Euler angles about x, y and z in radians.
struct CZARIMLightTransform
{
    CZARIMVec3f Position;
    CZARIMVec2f Size;
    CZARIMVec3f Rotation;
};

struct CZARIMLightCreated
{
    uint32_t ID;
    CZARIMLightTransform Transform;
    eZARIMLightType eLightType;
    uint8_t Active;
    uint8_t VisibleToCamera;
    uint8_t Reserved[2];
    eZARIMLightFalloff eLightFalloff;
    char Name[32];
};

struct CZARIMLightProperties
{
    uint32_t ID;
    eZARIMLightType eLightType;
    uint8_t Active;
    uint8_t VisibleToCamera;
    uint8_t Reserved[2];
    eZARIMLightFalloff eLightFalloff;
    char Name[32];
};

struct CZARIMLightTransformed
{
    uint32_t ID;
    CZARIMLightTransform Transform;
};

struct CZARIMLightDeleted
{
    uint32_t ID;
};

// Followed in its message by Width x Height pixels of four floats (red, green, blue, alpha).
// pPixels is zero in a message; a receiver points it at its own copy of those pixels.
struct CZARIMLightLiveUpdateRaw
{
    uint32_t ID;
    uint32_t Reserved;
    float* pPixels;
    uint32_t Width;
    uint32_t Height;
};

struct CZARIMLightUpdateFiles
{
    uint32_t ID;
    uint32_t eDataFormat; // the area light's image data format
    char File1[260];      // colour image
    char File2[260];      // alpha image, or empty
};

struct CZARIMThumbnail
{
    eZARIMThumbnailType eThumbnailType;
    uint32_t uLightID;
    char File[260];
};

struct CZARIMLightPaint
{
    eZARIMLightPaintOperation op;
    float fU; // 0 to 1 across the canvas
    float fV; // 0 to 1 down the canvas
    CZARIMVec3f Vector1;
    CZARIMVec3f Vector2;
};

// Pixel formats of CZARIMFrameBuffer.
enum eZARIMFrameBufferFormat : uint32_t
{
    eZARIMFrameBufferRGBAFloat = 0,
    eZARIMFrameBufferRGBFloat = 1,
};

// Followed in its message by its pixels (see ZarimFrameBufferPixelBytes).
struct CZARIMFrameBuffer
{
    uint32_t Width;
    uint32_t Height;
    char Text[260];
    int32_t Value;
    uint32_t PixelFormat;
    uint32_t Reserved;
    void* pPixels; // where the host's pixels are; not read by the studio program
};

// No message carries this record; its contents are not read or written.
struct CZARIMLightParameters
{
    uint8_t Data[44];
};

// Layouts of interface version 14 and below.
struct CZARIMLightTransformPre54
{
    CZARIMVec3f Position;
    float Reserved[2];
    CZARIMVec2f Size;
    float Rotation; // about z
};

struct CZARIMLightTransformedPre54
{
    uint32_t ID;
    CZARIMLightTransformPre54 Transform;
};

struct CZARIMLightCreatedPre54
{
    uint32_t ID;
    CZARIMLightTransformPre54 Transform;
    eZARIMLightType eLightType;
    uint8_t Active;
    uint8_t VisibleToCamera;
    uint8_t Reserved[2];
    eZARIMLightFalloff eLightFalloff;
    char Name[32];
};

// Copies text into a fixed field, cut at a whole UTF-8 character to leave its last byte zero,
// and zero-fills the rest.
template <size_t N>
void ZarimSetText(char (&field)[N], const std::string& text)
{
    const std::string kept = Utf8Prefix(text, N - 1);
    std::memcpy(field, kept.data(), kept.size());
    std::memset(field + kept.size(), 0, N - kept.size());
}

// The text of a fixed field, which may lack its terminating zero when it came from a peer.
template <size_t N>
std::string ZarimGetText(const char (&field)[N])
{
    const void* end = std::memchr(field, 0, N);
    return std::string(field, end ? static_cast<const char*>(end) - field : N);
}

// Ends a field's text from a peer inside the field: a text that fills it is cut at a whole
// UTF-8 character.
template <size_t N>
void ZarimTerminateText(char (&field)[N])
{
    ZarimSetText(field, ZarimGetText(field));
}

// Copies a record out of a payload; false when the payload is too short to hold it.
template <typename T>
bool ZarimReadRecord(const void* payload, uint64_t payloadSize, T& record)
{
    if (!payload || payloadSize < sizeof(T))
        return false;
    std::memcpy(&record, payload, sizeof(T));
    return true;
}

// Bytes of pixels behind a raw live update (width x height x 16), computed in 64 bits; false
// when it cannot be represented.
bool ZarimLiveUpdateRawPixelBytes(uint32_t width, uint32_t height, uint64_t& bytes);

// Reads a raw live update and finds its pixels: false unless the payload holds the 24-byte
// record and all width x height x 16 bytes of pixels after it. The record's pixel address is
// left as it came; pixels points into the payload.
bool ZarimReadLiveUpdateRaw(const void* payload, uint64_t payloadSize,
                            CZARIMLightLiveUpdateRaw& record, const void** pixels);

// Bytes of pixels behind a frame buffer: width x height x 16 for format 0, x 12 for format 1,
// none for any other; false when it cannot be represented in 64 bits.
bool ZarimFrameBufferPixelBytes(const CZARIMFrameBuffer& frameBuffer, uint64_t& bytes);

// Layout checks: the records are copied byte for byte between processes and builds.
#define ZARIM_CHECK_RECORD(type, size) static_assert(sizeof(type) == (size), #type " size")
#define ZARIM_CHECK_FIELD(type, field, offset) \
    static_assert(offsetof(type, field) == (offset), #type "::" #field " offset")

static_assert(sizeof(float) == 4 && sizeof(void*) == 8, "32-bit floats and 64-bit addresses");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the records are little-endian");

ZARIM_CHECK_RECORD(CZARIMVec2f, 8);
ZARIM_CHECK_FIELD(CZARIMVec2f, y, 4);
ZARIM_CHECK_RECORD(CZARIMVec3f, 12);
ZARIM_CHECK_FIELD(CZARIMVec3f, y, 4);
ZARIM_CHECK_FIELD(CZARIMVec3f, z, 8);

ZARIM_CHECK_RECORD(CZARIMLightTransform, 32);
ZARIM_CHECK_FIELD(CZARIMLightTransform, Position, 0);
ZARIM_CHECK_FIELD(CZARIMLightTransform, Size, 12);
ZARIM_CHECK_FIELD(CZARIMLightTransform, Rotation, 20);

ZARIM_CHECK_RECORD(CZARIMLightCreated, 80);
ZARIM_CHECK_FIELD(CZARIMLightCreated, ID, 0);
ZARIM_CHECK_FIELD(CZARIMLightCreated, Transform, 4);
ZARIM_CHECK_FIELD(CZARIMLightCreated, eLightType, 36);
ZARIM_CHECK_FIELD(CZARIMLightCreated, Active, 40);
ZARIM_CHECK_FIELD(CZARIMLightCreated, VisibleToCamera, 41);
ZARIM_CHECK_FIELD(CZARIMLightCreated, Reserved, 42);
ZARIM_CHECK_FIELD(CZARIMLightCreated, eLightFalloff, 44);
ZARIM_CHECK_FIELD(CZARIMLightCreated, Name, 48);

ZARIM_CHECK_RECORD(CZARIMLightProperties, 48);
ZARIM_CHECK_FIELD(CZARIMLightProperties, ID, 0);
ZARIM_CHECK_FIELD(CZARIMLightProperties, eLightType, 4);
ZARIM_CHECK_FIELD(CZARIMLightProperties, Active, 8);
ZARIM_CHECK_FIELD(CZARIMLightProperties, VisibleToCamera, 9);
ZARIM_CHECK_FIELD(CZARIMLightProperties, Reserved, 10);
ZARIM_CHECK_FIELD(CZARIMLightProperties, eLightFalloff, 12);
ZARIM_CHECK_FIELD(CZARIMLightProperties, Name, 16);

ZARIM_CHECK_RECORD(CZARIMLightTransformed, 36);
ZARIM_CHECK_FIELD(CZARIMLightTransformed, Transform, 4);

ZARIM_CHECK_RECORD(CZARIMLightDeleted, 4);

ZARIM_CHECK_RECORD(CZARIMLightLiveUpdateRaw, 24);
ZARIM_CHECK_FIELD(CZARIMLightLiveUpdateRaw, Reserved, 4);
ZARIM_CHECK_FIELD(CZARIMLightLiveUpdateRaw, pPixels, 8);
ZARIM_CHECK_FIELD(CZARIMLightLiveUpdateRaw, Width, 16);
ZARIM_CHECK_FIELD(CZARIMLightLiveUpdateRaw, Height, 20);

ZARIM_CHECK_RECORD(CZARIMLightUpdateFiles, 528);
ZARIM_CHECK_FIELD(CZARIMLightUpdateFiles, eDataFormat, 4);
ZARIM_CHECK_FIELD(CZARIMLightUpdateFiles, File1, 8);
ZARIM_CHECK_FIELD(CZARIMLightUpdateFiles, File2, 268);

ZARIM_CHECK_RECORD(CZARIMThumbnail, 268);
ZARIM_CHECK_FIELD(CZARIMThumbnail, uLightID, 4);
ZARIM_CHECK_FIELD(CZARIMThumbnail, File, 8);

ZARIM_CHECK_RECORD(CZARIMLightPaint, 36);
ZARIM_CHECK_FIELD(CZARIMLightPaint, fU, 4);
ZARIM_CHECK_FIELD(CZARIMLightPaint, fV, 8);
ZARIM_CHECK_FIELD(CZARIMLightPaint, Vector1, 12);
ZARIM_CHECK_FIELD(CZARIMLightPaint, Vector2, 24);

ZARIM_CHECK_RECORD(CZARIMFrameBuffer, 288);
ZARIM_CHECK_FIELD(CZARIMFrameBuffer, Height, 4);
ZARIM_CHECK_FIELD(CZARIMFrameBuffer, Text, 8);
ZARIM_CHECK_FIELD(CZARIMFrameBuffer, Value, 268);
ZARIM_CHECK_FIELD(CZARIMFrameBuffer, PixelFormat, 272);
ZARIM_CHECK_FIELD(CZARIMFrameBuffer, Reserved, 276);
ZARIM_CHECK_FIELD(CZARIMFrameBuffer, pPixels, 280);

ZARIM_CHECK_RECORD(CZARIMLightParameters, 44);

ZARIM_CHECK_RECORD(CZARIMLightTransformPre54, 32);
ZARIM_CHECK_FIELD(CZARIMLightTransformPre54, Reserved, 12);
ZARIM_CHECK_FIELD(CZARIMLightTransformPre54, Size, 20);
ZARIM_CHECK_FIELD(CZARIMLightTransformPre54, Rotation, 28);

ZARIM_CHECK_RECORD(CZARIMLightTransformedPre54, 36);
ZARIM_CHECK_FIELD(CZARIMLightTransformedPre54, Transform, 4);

ZARIM_CHECK_RECORD(CZARIMLightCreatedPre54, 80);
ZARIM_CHECK_FIELD(CZARIMLightCreatedPre54, Transform, 4);
ZARIM_CHECK_FIELD(CZARIMLightCreatedPre54, eLightType, 36);
ZARIM_CHECK_FIELD(CZARIMLightCreatedPre54, Active, 40);
ZARIM_CHECK_FIELD(CZARIMLightCreatedPre54, eLightFalloff, 44);
ZARIM_CHECK_FIELD(CZARIMLightCreatedPre54, Name, 48);

#undef ZARIM_CHECK_RECORD
#undef ZARIM_CHECK_FIELD
