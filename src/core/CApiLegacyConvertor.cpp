/*
 * Translates light records between the current layout and the one used up to version 14, in both
 * directions. A conversion either wraps the caller's memory in a container that does not own it,
 * or builds a new record that the container owns; both routes end in Store, which hands the
 * container to the caller's CApiObject. For transform, transformed and created records the version
 * picks the route, while the other types are wrapped at every version. Wrapped memory is shared,
 * not copied, so a change to the caller's record shows through the CApiObject.
 */
#include "core/CApiLegacyConvertor.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {

// The limit itself counts as legacy: 14 converts, 15 wraps.
bool IsLegacy(unsigned apiVersion)
{
    return apiVersion <= CApiLegacyConvertor::m_nLastLegacyApiVersion;
}

// Stores a container for data in out; an owned record is deleted when that fails.
template <typename T>
bool Store(T* data, bool owns, CApiObject& out)
{
    // Gives null input a false result for the record types whose converters make no check of their
    // own.
    if (!data)
        return false;
    auto* container = new (std::nothrow) CApiLegacyContainer<T>(data, owns);
    if (!container) {
        if (owns)
            delete data;
        return false;
    }
    // The old container goes only once the new one exists, so a failure leaves out as it was.
    // Deleting it frees any record it owns, so data must not point into the record that out held
    // until now.
    delete out.m_pContainer;
    out.m_pContainer = container;
    return true;
}

template <typename T>
bool Wrap(T& record, CApiObject& out)
{
    return Store(&record, false, out);
}

// Nothing is read or checked here: bytes must already hold a whole T.
template <typename T>
bool WrapBytes(void* bytes, CApiObject& out)
{
    return Store(static_cast<T*>(bytes), false, out);
}

// The parentheses value-initialise the record, so a plain struct starts zeroed. The result is null
// when there is no memory.
template <typename T>
T* NewRecord()
{
    return new (std::nothrow) T();
}

// This overload and the next let the templates below choose the direction from the input's type.
// Passing the last legacy version forces a real conversion, so the result is in the opposite
// layout and not a wrap of the input.
bool ConvertTransform(CZARIMLightTransform& in, CApiObject& out)
{
    return CApiLegacyConvertor::ConvertFromCZARIMLightTransformToLegacy(
        in, out, CApiLegacyConvertor::m_nLastLegacyApiVersion);
}

bool ConvertTransform(CZARIMLightTransformPre54& in, CApiObject& out)
{
    return CApiLegacyConvertor::ConvertFromLegacyToCZARIMLightTransform(
        &in, out, CApiLegacyConvertor::m_nLastLegacyApiVersion);
}

// The embedded transform goes through a conversion of its own, freed at once.
template <typename From, typename To>
bool ConvertEmbeddedTransform(const From& in, To& out)
{
    // The converters take their input as non-const, hence a copy of the const original.
    From copy = in;
    CApiObject converted;
    if (!ConvertTransform(copy, converted))
        return false;
    // The record belongs to converted and is freed on return, so its bytes are copied out first.
    // It has the layout of To because the overload chosen for From produces the other layout.
    std::memcpy(&out, converted.GetData(), sizeof(out));
    return true;
}

// Converts a record that starts with an ID and a transform; the bytes from TailOffset on are the
// same in both layouts.
template <typename To, size_t TailOffset = sizeof(To), typename From>
bool ConvertWithTransform(const From& in, CApiObject& out)
{
    // The tail copy below uses one offset and one length for both records, which needs equal
    // sizes.
    static_assert(sizeof(To) == sizeof(From), "both layouts have the same size");
    auto* converted = NewRecord<To>();
    if (!converted)
        return false;
    converted->ID = in.ID;
    if (!ConvertEmbeddedTransform(in.Transform, converted->Transform)) {
        // No container owns the new record yet, so this path deletes it; from Store on, that duty
        // passes to Store and its container.
        delete converted;
        return false;
    }
    // With the default offset, sizeof(To), this copies 0 bytes, as for transformed records.
    // Created records pass 36 of 80 bytes, so the last 44 are copied unchanged.
    std::memcpy(reinterpret_cast<char*>(converted) + TailOffset,
                reinterpret_cast<const char*>(&in) + TailOffset, sizeof(To) - TailOffset);
    return Store(converted, true, out);
}

// A record of an older layout, copied out of bytes that may be unaligned.
template <typename T>
T ReadRecord(const void* bytes)
{
    T record;
    std::memcpy(&record, bytes, sizeof(record));
    return record;
}

// Bytes 36 to 79 of a created record are the same in both layouts.
constexpr size_t kCreatedTailOffset = offsetof(CZARIMLightCreated, eLightType);
// One offset serves both source and target, so the build stops if eLightType moves in only one
// layout.
static_assert(kCreatedTailOffset == offsetof(CZARIMLightCreatedPre54, eLightType),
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
    // The old layout has a single angle, so only z survives: {0.1, 0.2, 0.3} becomes 0.3, and
    // converting back gives {0, 0, 0.3}.
    legacy->Rotation = record.Rotation.z;
    return Store(legacy, true, out);
}

bool CApiLegacyConvertor::ConvertFromLegacyToCZARIMLightTransform(void* bytes, CApiObject& out,
                                                                  unsigned apiVersion)
{
    // Tested before the version, since ReadRecord below would otherwise copy from null.
    if (!bytes)
        return false;
    if (!IsLegacy(apiVersion))
        return WrapBytes<CZARIMLightTransform>(bytes, out);
    const auto legacy = ReadRecord<CZARIMLightTransformPre54>(bytes);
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
    return ConvertWithTransform<CZARIMLightTransformedPre54>(record, out);
}

bool CApiLegacyConvertor::ConvertFromLegacyToCZARIMLightTransformed(void* bytes, CApiObject& out,
                                                                    unsigned apiVersion)
{
    if (!bytes)
        return false;
    if (!IsLegacy(apiVersion))
        return WrapBytes<CZARIMLightTransformed>(bytes, out);
    // The temporary lives until the call returns and the result is a record of its own, so on this
    // route out keeps no link to bytes.
    return ConvertWithTransform<CZARIMLightTransformed>(
        ReadRecord<CZARIMLightTransformedPre54>(bytes), out);
}

bool CApiLegacyConvertor::ConvertFromCZARIMLightCreatedToLegacy(CZARIMLightCreated& record,
                                                                CApiObject& out,
                                                                unsigned apiVersion)
{
    if (!IsLegacy(apiVersion))
        return Wrap(record, out);
    return ConvertWithTransform<CZARIMLightCreatedPre54, kCreatedTailOffset>(record, out);
}

bool CApiLegacyConvertor::ConvertFromLegacyToCZARIMLightCreated(void* bytes, CApiObject& out,
                                                                unsigned apiVersion)
{
    if (!bytes)
        return false;
    if (!IsLegacy(apiVersion))
        return WrapBytes<CZARIMLightCreated>(bytes, out);
    return ConvertWithTransform<CZARIMLightCreated, kCreatedTailOffset>(
        ReadRecord<CZARIMLightCreatedPre54>(bytes), out);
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

// Each line defines both directions for one type. The version parameter is unnamed because it has
// no effect, and the result always points at the caller's memory, which must outlive out.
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
    // Version 14 sends all six calls down the converting route; 15 would only wrap.
    const unsigned version = m_nLastLegacyApiVersion;
    CZARIMLightTransform transform{{1.0f, 2.0f, 3.0f}, {10.0f, 20.0f}, {0.1f, 0.2f, 0.3f}};
    CZARIMLightCreated created{};
    created.ID = 7;
    created.Transform = transform;
    ZarimSetText(created.Name, "Sample");
    CZARIMLightTransformed transformed{7, transform};

    CApiObject legacyTransform, legacyCreated, legacyTransformed;
    CApiObject backTransform, backCreated, backTransformed;
    // The order matters: each conversion back reads the legacy record stored just before it, and
    // && stops at the first failure. True means that all six calls stored a result.
    return ConvertFromCZARIMLightTransformToLegacy(transform, legacyTransform, version) &&
           ConvertFromLegacyToCZARIMLightTransform(legacyTransform.GetData(), backTransform,
                                                   version) &&
           ConvertFromCZARIMLightCreatedToLegacy(created, legacyCreated, version) &&
           ConvertFromLegacyToCZARIMLightCreated(legacyCreated.GetData(), backCreated, version) &&
           ConvertFromCZARIMLightTransformedToLegacy(transformed, legacyTransformed, version) &&
           ConvertFromLegacyToCZARIMLightTransformed(legacyTransformed.GetData(), backTransformed,
                                                     version);
}
