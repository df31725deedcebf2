/*
 * Reads the first directory of a TIFF or BigTIFF file into memory and answers questions about its
 * unsigned integer tags. Read must come first, as it settles the byte order and entry layout that
 * the lookups depend on. A lookup finds the entry in the table, then takes its values from the
 * entry itself or from the file offset it holds.
 */
#include "pictures/decoder/CTiffDirectory.h"

#include "pictures/decoder/CFileBytes.h"
#include "pictures/decoder/ClaimCheck.h"

#include <algorithm>
#include <limits>

// False means the header is not a TIFF one. A directory that does not fit in the file still gives
// true, with reason set, so callers must look at both.
bool CTiffDirectory::Read(std::string& reason)
{
    unsigned char head[16] = {};
    if (!m_Bytes.Read(head, 8, 0))
        return false;
    m_bLittle = head[0] == 'I' && head[1] == 'I';
    if (!m_bLittle && !(head[0] == 'M' && head[1] == 'M'))
        return false;
    const unsigned magic = static_cast<unsigned>(Number(head + 2, 2));
    m_bBig = magic == 43;
    if (magic != 42 && !(m_bBig && Number(head + 4, 2) == 8 && m_Bytes.Read(head, 16, 0)))
        return false;
    const unsigned long long directory = m_bBig ? Number(head + 8, 8) : Number(head + 4, 4);
    const unsigned countBytes = m_bBig ? 8 : 2;
    const unsigned entryBytes = m_bBig ? 20 : 12;
    unsigned char count[8] = {};
    if (!m_Bytes.Read(count, countBytes, directory)) {
        reason = kClaimCut;
        return true;
    }
    const unsigned long long entries = Number(count, countBytes);
    const unsigned long long at = directory + countBytes;
    // Dividing keeps a huge 64-bit count from overflowing and bounds the table by the file: with
    // 990 bytes left, at most 82 entries of 12 bytes pass.
    if (entries > (m_Bytes.Size() - std::min(m_Bytes.Size(), at)) / entryBytes) {
        reason = kClaimCut;
        return true;
    }
    m_Table.resize(static_cast<size_t>(entries * entryBytes));
    if (!m_Bytes.Read(m_Table.data(), m_Table.size(), at))
        reason = kClaimCut;
    return true;
}

unsigned long long CTiffDirectory::Count(unsigned tag) const
{
    const unsigned char* entry = Find(tag);
    return entry && ValueBytes(entry) ? Number(entry + 4, m_bBig ? 8 : 4) : 0;
}

bool CTiffDirectory::Values(unsigned tag, unsigned long long first, unsigned long long n,
                            std::vector<unsigned long long>& out) const
{
    const unsigned char* entry = Find(tag);
    const unsigned size = entry ? ValueBytes(entry) : 0;
    const unsigned long long count = Count(tag);
    constexpr unsigned long long most = std::numeric_limits<unsigned long long>::max();
    // The order matters: count - first cannot wrap once first is known to be within count.
    if (size == 0 || first > count || n > count - first || n > most / size)
        return false;
    const unsigned inlineBytes = m_bBig ? 8 : 4;
    const unsigned char* field = entry + (m_bBig ? 12 : 8);
    std::vector<unsigned char> raw(static_cast<size_t>(n * size));
    // Values lie in the entry when all of them fit there; a count of any size (a big file's
    // is 64 bits) is compared without multiplying it.
    if (count <= inlineBytes / size) {
        // In a classic file two 2-byte values fit in the 4-byte field; three lie elsewhere and the
        // field holds their offset.
        std::copy(field + first * size, field + (first + n) * size, raw.begin());
    } else {
        const unsigned long long offset = Number(field, inlineBytes);
        // Checked before the sum is formed, which could otherwise wrap to an offset inside the
        // file.
        if (first > (most - offset) / size ||
            !m_Bytes.Read(raw.data(), raw.size(), offset + first * size))
            return false;
    }
    out.resize(static_cast<size_t>(n));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = Number(&raw[i * size], size);
    return true;
}

bool CTiffDirectory::Value(unsigned tag, unsigned long long index, unsigned long long& value) const
{
    std::vector<unsigned long long> one;
    if (!Values(tag, index, 1, one))
        return false;
    value = one[0];
    return true;
}

unsigned long long CTiffDirectory::ValueOr(unsigned tag, unsigned long long fallback) const
{
    unsigned long long value = 0;
    return Value(tag, 0, value) ? value : fallback;
}

// With duplicate tags the first entry wins. The pointer leads into m_Table and lasts until that
// changes.
const unsigned char* CTiffDirectory::Find(unsigned tag) const
{
    const size_t entryBytes = m_bBig ? 20 : 12;
    for (size_t at = 0; at + entryBytes <= m_Table.size(); at += entryBytes)
        if (Number(&m_Table[at], 2) == tag)
            return &m_Table[at];
    return nullptr;
}

unsigned CTiffDirectory::ValueBytes(const unsigned char* entry) const
{
    // TIFF type codes: SHORT, then LONG and IFD, then LONG8 and IFD8. Other types give 0, which
    // makes Count answer 0 and Values fail.
    switch (Number(entry + 2, 2)) {
    case 3:
        return 2;
    case 4:
    case 13:
        return 4;
    case 16:
    case 18:
        return 8;
    default:
        return 0;
    }
}

unsigned long long CTiffDirectory::Number(const unsigned char* p, unsigned size) const
{
    // Bytes 1 and 2 give 513 in a little-endian file and 258 in a big-endian one, whatever the
    // processor's own order.
    unsigned long long value = 0;
    for (unsigned i = 0; i < size; ++i)
        value |= static_cast<unsigned long long>(p[i]) << (8 * (m_bLittle ? i : size - 1 - i));
    return value;
}
