#pragma once

// The bytes of an open file, read where asked.
class CFileBytes
{
public:
    CFileBytes(int descriptor, unsigned long long size) : m_nDescriptor(descriptor), m_nSize(size) {}
    unsigned long long Size() const { return m_nSize; }
    int Descriptor() const { return m_nDescriptor; }
    // Reads up to n bytes at offset; the count read, -1 on an error.
    long long ReadSome(void* out, unsigned long long n, unsigned long long at) const;
    // Whether all n bytes at offset were read.
    bool Read(void* out, unsigned long long n, unsigned long long at) const;

private:
    int m_nDescriptor;
    unsigned long long m_nSize;
};
