#pragma once

#include <string>

// Writes a file under a temporary name beside its final path (same folder, same extension) and
// moves it into place only when Commit is called, so a failed write never leaves a half-written
// file in place of a good one. An uncommitted temporary file is removed on destruction.
class CStagedOutputFile
{
public:
    explicit CStagedOutputFile(const std::string& finalPath);
    ~CStagedOutputFile();
    CStagedOutputFile(const CStagedOutputFile&) = delete;
    CStagedOutputFile& operator=(const CStagedOutputFile&) = delete;

    // Where the writer writes.
    const std::string& GetTemporaryPath() const { return m_strTemporaryPath; }
    const std::string& GetFinalPath() const { return m_strFinalPath; }
    // Replaces the final file by the written one; false (temporary removed) when that fails.
    bool Commit();
    // Removes the temporary file.
    void Abandon();

private:
    std::string m_strFinalPath;
    std::string m_strTemporaryPath;
    bool m_bDone = false;
};
