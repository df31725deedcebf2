/*
 * Gives its owner a uniquely named temporary directory, builds paths inside it, and clears it away
 * on destruction.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

// A private folder, removed with what it holds.
class CScratchFolder
{
public:
    CScratchFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pictures.XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_strPath = pattern;
    }
    ~CScratchFolder()
    {
        if (!m_strPath.empty())
            std::filesystem::remove_all(m_strPath);
    }
    // A copy would remove the same folder when it died, while the first still used it.
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    std::string File(const std::string& name) const { return m_strPath + "/" + name; }

private:
    std::string m_strPath;
};
