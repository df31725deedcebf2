/*
 * Packs a derived record's raw bytes into text through zlib and then base64, keeping the result
 * for GetPackedText.
 */
#include "app/CStatsBase.h"

#include "core/Base64.h"

#include <zlib.h>

#include <cstdio>
#include <new>
#include <utility>
#include <vector>

CStatsBase::CStatsBase(std::string name)
    : m_strName(std::move(name))
{
}

std::string CStatsBase::Compress()
{
    // Cleared first, so a failure returns empty text and not the previous result.
    m_strPacked.clear();
    const unsigned size = GetRawDataSize();
    uLongf packedSize = compressBound(size);
    std::vector<Bytef> packed;
    try {
        packed.assign(packedSize, 0);
    } catch (const std::bad_alloc&) {
        return m_strPacked;
    }
    if (compress(packed.data(), &packedSize, static_cast<const Bytef*>(GetRawData()), size) ==
        Z_OK) {
        const std::string text = base64_encode(packed.data(), static_cast<unsigned>(packedSize));
        if (!text.empty()) {
            char digits[16];
            // Zero-padded to at least five digits: 12 bytes give 00012.
            std::snprintf(digits, sizeof(digits), "%.5u", size);
            m_strPacked = digits + text;
        }
    }
    return m_strPacked;
}
