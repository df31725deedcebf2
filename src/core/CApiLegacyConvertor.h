#pragma once

#include "core/ZarimApiRecords.h"

#include <cstdint>

// A host-link record ready to be copied into a message: the caller's own record, or a copy in
// an older layout that the container owns.
class CApiLegacyContainerBase
{
public:
    virtual ~CApiLegacyContainerBase() = default;
    virtual void* GetData() = 0;
    virtual uint32_t GetDataSize() = 0;
};

template <typename T>
class CApiLegacyContainer : public CApiLegacyContainerBase
{
public:
    CApiLegacyContainer(T* data, bool ownsData) : m_pData(data), m_bOwnsData(ownsData) {}
    ~CApiLegacyContainer() override
    {
        if (m_bOwnsData)
            delete m_pData;
    }
    CApiLegacyContainer(const CApiLegacyContainer&) = delete;
    CApiLegacyContainer& operator=(const CApiLegacyContainer&) = delete;

    void* GetData() override { return m_pData; }
    uint32_t GetDataSize() override { return m_nDataSize; }

private:
    T* m_pData;
    bool m_bOwnsData;
    uint32_t m_nDataSize = sizeof(T);
};

// Holds the container of one conversion. A container that wraps the caller's record must not
// outlive that record.
class CApiObject
{
public:
    CApiObject() = default;
    virtual ~CApiObject() { delete m_pContainer; }
    CApiObject(const CApiObject&) = delete;
    CApiObject& operator=(const CApiObject&) = delete;

    // The converted record and its size; null and 0 before a conversion succeeded.
    void* GetData() const { return m_pContainer ? m_pContainer->GetData() : nullptr; }
    uint32_t GetDataSize() const { return m_pContainer ? m_pContainer->GetDataSize() : 0; }

    CApiLegacyContainerBase* m_pContainer = nullptr;
};

// Converts records for a party of interface version apiVersion (the one that reads them).
// Transform, transformed and created records change layout at version 14 and below; every
// other record passes through unchanged. Each call replaces the container in out and returns
// false, storing nothing, only when memory cannot be had.
// ConvertFromLegacyTo... take the bytes of a whole record that the caller has checked.
class CApiLegacyConvertor
{
public:
    static constexpr unsigned m_nLastLegacyApiVersion = 14;

    static bool ConvertFromCZARIMVec2fToLegacy(CZARIMVec2f& record, CApiObject& out,
                                               unsigned apiVersion);
    static bool ConvertFromLegacyToCZARIMVec2f(void* bytes, CApiObject& out, unsigned apiVersion);
    static bool ConvertFromCZARIMVec3fToLegacy(CZARIMVec3f& record, CApiObject& out,
                                               unsigned apiVersion);
    static bool ConvertFromLegacyToCZARIMVec3f(void* bytes, CApiObject& out, unsigned apiVersion);
    static bool ConvertFromCZARIMLightTransformToLegacy(CZARIMLightTransform& record,
                                                        CApiObject& out, unsigned apiVersion);
    static bool ConvertFromLegacyToCZARIMLightTransform(void* bytes, CApiObject& out,
                                                        unsigned apiVersion);
    static bool ConvertFromCZARIMLightParametersToLegacy(CZARIMLightParameters& record,
                                                         CApiObject& out, unsigned apiVersion);
    static bool ConvertFromLegacyToCZARIMLightParameters(void* bytes, CApiObject& out,
                                                         unsigned apiVersion);
    static bool ConvertFromCZARIMLightCreatedToLegacy(CZARIMLightCreated& record, CApiObject& out,
                                                      unsigned apiVersion);
    static bool ConvertFromLegacyToCZARIMLightCreated(void* bytes, CApiObject& out,
                                                      unsigned apiVersion);
    static bool ConvertFromCZARIMLightDeletedToLegacy(CZARIMLightDeleted& record, CApiObject& out,
                                                      unsigned apiVersion);
    static bool ConvertFromLegacyToCZARIMLightDeleted(void* bytes, CApiObject& out,
                                                      unsigned apiVersion);
    static bool ConvertFromCZARIMLightTransformedToLegacy(CZARIMLightTransformed& record,
                                                          CApiObject& out, unsigned apiVersion);
    static bool ConvertFromLegacyToCZARIMLightTransformed(void* bytes, CApiObject& out,
                                                          unsigned apiVersion);
    static bool ConvertFromCZARIMLightPropertiesToLegacy(CZARIMLightProperties& record,
                                                         CApiObject& out, unsigned apiVersion);
    static bool ConvertFromLegacyToCZARIMLightProperties(void* bytes, CApiObject& out,
                                                         unsigned apiVersion);
    static bool ConvertFromCZARIMLightLiveUpdateRawToLegacy(CZARIMLightLiveUpdateRaw& record,
                                                            CApiObject& out, unsigned apiVersion);
    static bool ConvertFromLegacyToCZARIMLightLiveUpdateRaw(void* bytes, CApiObject& out,
                                                            unsigned apiVersion);
    static bool ConvertFromCZARIMLightUpdateFilesToLegacy(CZARIMLightUpdateFiles& record,
                                                          CApiObject& out, unsigned apiVersion);
    static bool ConvertFromLegacyToCZARIMLightUpdateFiles(void* bytes, CApiObject& out,
                                                          unsigned apiVersion);
    static bool ConvertFromCZARIMLightPaintToLegacy(CZARIMLightPaint& record, CApiObject& out,
                                                    unsigned apiVersion);
    static bool ConvertFromLegacyToCZARIMLightPaint(void* bytes, CApiObject& out,
                                                    unsigned apiVersion);
    static bool ConvertFromCZARIMThumbnailToLegacy(CZARIMThumbnail& record, CApiObject& out,
                                                   unsigned apiVersion);
    static bool ConvertFromLegacyToCZARIMThumbnail(void* bytes, CApiObject& out,
                                                   unsigned apiVersion);

    // Converts sample transform, created and transformed records both ways for version 14.
    static bool TestConversions();
};
