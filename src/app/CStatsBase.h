#pragma once

#include <string>

// A usage record: a fixed-size little-endian raw record, sent under its name as its packed text
// (the raw size as five digits, then the base64 of its zlib stream).
class CStatsBase
{
public:
    explicit CStatsBase(std::string name);
    virtual ~CStatsBase() = default;

    // Empties every field; the version stays.
    virtual void ResetData() = 0;
    // Copies the fields from raw bytes in the record's layout.
    virtual void SetRawData(const void* raw) = 0;
    virtual const void* GetRawData() const = 0;
    virtual unsigned GetRawDataSize() const = 0;

    // The packed text, also kept; empty when compression fails.
    std::string Compress();

    const std::string& GetName() const { return m_strName; }
    const std::string& GetPackedText() const { return m_strPacked; }

private:
    std::string m_strName;
    std::string m_strPacked;
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "usage records are laid out little-endian in memory");
