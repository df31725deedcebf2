#pragma once

#include <string>
#include <vector>

class CFileBytes;

// The first directory of a classic or big TIFF file: the values of the tags the claim check
// needs. Every count and offset is the file's word: each is checked before use.
class CTiffDirectory
{
public:
    explicit CTiffDirectory(const CFileBytes& bytes) : m_Bytes(bytes) {}

    // Reads the header and the first directory; false when this is no TIFF it knows. A
    // directory that runs past the file leaves its reason in reason.
    bool Read(std::string& reason);

    // The number of values of a tag, 0 when it is absent or of a type this check does not read.
    unsigned long long Count(unsigned tag) const;
    // Values first .. first + n - 1 of a tag into out; false when they lie beyond the file.
    bool Values(unsigned tag, unsigned long long first, unsigned long long n,
                std::vector<unsigned long long>& out) const;
    bool Value(unsigned tag, unsigned long long index, unsigned long long& value) const;
    unsigned long long ValueOr(unsigned tag, unsigned long long fallback) const;

private:
    const unsigned char* Find(unsigned tag) const;
    // Bytes of one value: SHORT, LONG, or the 8-byte LONG8 and IFD8.
    unsigned ValueBytes(const unsigned char* entry) const;
    unsigned long long Number(const unsigned char* p, unsigned size) const;

    const CFileBytes& m_Bytes;
    bool m_bLittle = true;
    bool m_bBig = false;
    std::vector<unsigned char> m_Table;
};
