#include "core/CApiLegacyConvertor.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {

bool IsLegacy(unsigned apiVersion)
{
    return apiVersion <= CApiLegacyConvertor::m_nLastLegacyApiVersion;
}

// Stores a container for data in out; an owned record is deleted when that fails.
template <typename T>
bool Store(T* data, bool owns, CApiObject& out)
{
    if (!data)
        return false;
    auto* container = new (std::nothrow) CApiLegacyContainer<T>(data, owns);
    if (!container) {
        if (owns)
            delete data;
        return false;
    }
    delete out.m_pContainer;
    out.m_pContainer = container;
    return true;
}

template <typename T>
bool Wrap(T& record, CApiObject& out)
{
    return Store(&record, false, out);
}

template <typename T>
bool WrapBytes(void* bytes, CApiObject& out)
{
    return Store(static_cast<T*>(bytes), false, out);
}

template <typename T>
T* NewRecord()
{
    return new (std::nothrow) T();
}

// The embedded transform goes through a conversion of its own, freed at once.
bool TransformToLegacy(const CZARIMLightTransform& in, CZARIMLightTransformPre54& out)
{
    CZARIMLightTransform copy = in;
    CApiObject converted;
    if (!CApiLegacyConvertor::ConvertFromCZARIMLightTransformToLegacy(
            copy, converted, CApiLegacyConvertor::m_nLastLegacyApiVersion))
        return false;
    std::memcpy(&out, converted.GetData(), sizeof(out));
    return true;
}

bool TransformFromLegacy(const void* in, CZARIMLightTransform& out)
{
    CZARIMLightTransformPre54 copy;
    std::memcpy(&copy, in, sizeof(copy));
    CApiObject converted;
    if (!CApiLegacyConvertor::ConvertFromLegacyToCZARIMLightTransform(
            &copy, converted, CApiLegacyConvertor::m_nLastLegacyApiVersion))
        return false;
    std::memcpy(&out, converted.GetData(), sizeof(out));
    return true;
}

// Bytes 36 to 79 of a created record are the same in both layouts.
constexpr size_t kCreatedTailOffset = offsetof(CZARIMLightCreated, eLightType);
constexpr size_t kCreatedTailSize = sizeof(CZARIMLightCreated) - kCreatedTailOffset;
static_assert(kCreatedTailOffset == offsetof(CZARIMLightCreatedPre54, eLightType) &&
                  sizeof(CZARIMLightCreated) == sizeof(CZARIMLightCreatedPre54),
              "created records share their tail");

} // namespace

bool CApiLegacyConvertor::ConvertFromCZARIMLightTransformToLegacy(CZARIMLightTransform& record,
                                                                  CApiObject& out,
                                                                  unsigned apiVersion)
{
    if (!IsLegacy(apiVersion))
        return Wrap(record, out);
    auto* legacy = NewRecord<CZARIMLightTransformPre54>();
    if (!legacy)
        return false;
    legacy->Position = record.Position;
    legacy->Reserved[0] = legacy->Reserved[1] = 0.0f;
    legacy->Size = record.Size;
    legacy->Rotation = record.Rotation.z;
    return Store(legacy, true, out);
}

bool CApiLegacyConvertor::ConvertFromLegacyToCZARIMLightTransform(void* bytes, CApiObject& out,
                                                                  unsigned apiVersion)
{
    if (!bytes)
        return false;
    if (!IsLegacy(apiVersion))
        return WrapBytes<CZARIMLightTransform>(bytes, out);
    CZARIMLightTransformPre54 legacy;
    std::memcpy(&legacy, bytes, sizeof(legacy));
    auto* current = NewRecord<CZARIMLightTransform>();
    if (!current)
        return false;
    current->Position = legacy.Position;
    current->Size = legacy.Size;
    current->Rotation = {0.0f, 0.0f, legacy.Rotation};
    return Store(current, true, out);
}

bool CApiLegacyConvertor::ConvertFromCZARIMLightTransformedToLegacy(
    CZARIMLightTransformed& record, CApiObject& out, unsigned apiVersion)
{
    if (!IsLegacy(apiVersion))
        return Wrap(record, out);
    auto* legacy = NewRecord<CZARIMLightTransformedPre54>();
    if (!legacy)
        return false;
    legacy->ID = record.ID;
    if (!TransformToLegacy(record.Transform, legacy->Transform)) {
        delete legacy;
        return false;
    }
    return Store(legacy, true, out);
}

bool CApiLegacyConvertor::ConvertFromLegacyToCZARIMLightTransformed(void* bytes, CApiObject& out,
                                                                    unsigned apiVersion)
{
    if (!bytes)
        return false;
    if (!IsLegacy(apiVersion))
        return WrapBytes<CZARIMLightTransformed>(bytes, out);
    CZARIMLightTransformedPre54 legacy;
    std::memcpy(&legacy, bytes, sizeof(legacy));
    auto* current = NewRecord<CZARIMLightTransformed>();
    if (!current)
        return false;
    current->ID = legacy.ID;
    if (!TransformFromLegacy(&legacy.Transform, current->Transform)) {
        delete current;
        return false;
    }
    return Store(current, true, out);
}

bool CApiLegacyConvertor::ConvertFromCZARIMLightCreatedToLegacy(CZARIMLightCreated& record,
                                                                CApiObject& out,
                                                                unsigned apiVersion)
{
    if (!IsLegacy(apiVersion))
        return Wrap(record, out);
    auto* legacy = NewRecord<CZARIMLightCreatedPre54>();
    if (!legacy)
        return false;
    legacy->ID = record.ID;
    if (!TransformToLegacy(record.Transform, legacy->Transform)) {
        delete legacy;
        return false;
    }
    std::memcpy(reinterpret_cast<char*>(legacy) + kCreatedTailOffset,
                reinterpret_cast<const char*>(&record) + kCreatedTailOffset, kCreatedTailSize);
    return Store(legacy, true, out);
}

bool CApiLegacyConvertor::ConvertFromLegacyToCZARIMLightCreated(void* bytes, CApiObject& out,
                                                                unsigned apiVersion)
{
    if (!bytes)
        return false;
    if (!IsLegacy(apiVersion))
        return WrapBytes<CZARIMLightCreated>(bytes, out);
    CZARIMLightCreatedPre54 legacy;
    std::memcpy(&legacy, bytes, sizeof(legacy));
    auto* current = NewRecord<CZARIMLightCreated>();
    if (!current)
        return false;
    current->ID = legacy.ID;
    if (!TransformFromLegacy(&legacy.Transform, current->Transform)) {
        delete current;
        return false;
    }
    std::memcpy(reinterpret_cast<char*>(current) + kCreatedTailOffset,
                reinterpret_cast<const char*>(&legacy) + kCreatedTailOffset, kCreatedTailSize);
    return Store(current, true, out);
}

// Records that keep their layout at every version.
#define ZARIM_UNCHANGED_RECORD(Type)                                                            \
    bool CApiLegacyConvertor::ConvertFrom##Type##ToLegacy(Type& record, CApiObject& out,       \
                                                          unsigned)                            \
    {                                                                                           \
        return Wrap(record, out);                                                               \
    }                                                                                           \
    bool CApiLegacyConvertor::ConvertFromLegacyTo##Type(void* bytes, CApiObject& out, unsigned) \
    {                                                                                           \
        return WrapBytes<Type>(bytes, out);                                                     \
    }

ZARIM_UNCHANGED_RECORD(CZARIMVec2f)
ZARIM_UNCHANGED_RECORD(CZARIMVec3f)
ZARIM_UNCHANGED_RECORD(CZARIMLightParameters)
ZARIM_UNCHANGED_RECORD(CZARIMLightDeleted)
ZARIM_UNCHANGED_RECORD(CZARIMLightProperties)
ZARIM_UNCHANGED_RECORD(CZARIMLightLiveUpdateRaw)
ZARIM_UNCHANGED_RECORD(CZARIMLightUpdateFiles)
ZARIM_UNCHANGED_RECORD(CZARIMLightPaint)
ZARIM_UNCHANGED_RECORD(CZARIMThumbnail)

#undef ZARIM_UNCHANGED_RECORD

bool CApiLegacyConvertor::TestConversions()
{
    const unsigned version = m_nLastLegacyApiVersion;
    CZARIMLightTransform transform{{1.0f, 2.0f, 3.0f}, {10.0f, 20.0f}, {0.1f, 0.2f, 0.3f}};
    CZARIMLightCreated created{};
    created.ID = 7;
    created.Transform = transform;
    ZarimSetText(created.Name, "Sample");
    CZARIMLightTransformed transformed{7, transform};

    CApiObject legacyTransform, legacyCreated, legacyTransformed;
    CApiObject backTransform, backCreated, backTransformed;
    return ConvertFromCZARIMLightTransformToLegacy(transform, legacyTransform, version) &&
           ConvertFromLegacyToCZARIMLightTransform(legacyTransform.GetData(), backTransform,
                                                   version) &&
           ConvertFromCZARIMLightCreatedToLegacy(created, legacyCreated, version) &&
           ConvertFromLegacyToCZARIMLightCreated(legacyCreated.GetData(), backCreated, version) &&
           ConvertFromCZARIMLightTransformedToLegacy(transformed, legacyTransformed, version) &&
           ConvertFromLegacyToCZARIMLightTransformed(legacyTransformed.GetData(), backTransformed,
                                                     version);
}
