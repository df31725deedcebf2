#pragma once

#include <string>

// What a path named by a user, a host, a project or a setting turned out to be.
enum class eUserFile
{
    Usable,  // a regular file this process may read, within the size given
    Missing, // nothing is there
    Refused, // something is there that must not be read
};

// One open descriptor of a file a user, a host, a project or a setting names. The path is
// opened once, without blocking (a FIFO or a device never stalls the open) and close-on-exec;
// what is checked is what fstat says of that descriptor, and readers read through it, so a
// path swapped after the check changes nothing. Closed on destruction.
class CUserFile
{
public:
    CUserFile() = default;
    ~CUserFile();
    CUserFile(CUserFile&& other) noexcept;
    CUserFile& operator=(CUserFile&& other) noexcept;
    CUserFile(const CUserFile&) = delete;
    CUserFile& operator=(const CUserFile&) = delete;

    // Opens path (closing what was open): only a regular file this process may read, of at
    // most maxBytes bytes, is Usable and stays open. Symbolic links are followed. For anything
    // else the file is closed and error says what is wrong, naming the path.
    eUserFile Open(const std::string& path, unsigned long long maxBytes, std::string& error);
    void Close();

    bool IsOpen() const { return m_nDescriptor >= 0; }
    int Descriptor() const { return m_nDescriptor; }
    // The path as named, for messages.
    const std::string& Path() const { return m_strPath; }
    // The size fstat gave when the file was opened.
    unsigned long long Size() const { return m_nSize; }
    // A name of the open descriptor ("/proc/self/fd/N"), for readers that only take a path:
    // opening it opens the file already checked, whatever the original path names now.
    std::string DescriptorPath() const;

private:
    int m_nDescriptor = -1;
    std::string m_strPath;
    unsigned long long m_nSize = 0;
};

// Looks at path as CUserFile::Open does and closes it again; for callers that only need the
// verdict. A Usable file's size goes to bytes when given.
eUserFile CheckUserFile(const std::string& path, unsigned long long maxBytes, std::string& error,
                        unsigned long long* bytes = nullptr);
