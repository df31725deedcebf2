/*
 * Builds a unique dot-file name at construction, then finishes once, by Commit or Abandon, after
 * which m_bDone makes further calls do nothing.
 */
#include "render/CStagedOutputFile.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

CStagedOutputFile::CStagedOutputFile(const std::string& finalPath)
    : m_strFinalPath(finalPath)
{
    static std::atomic<unsigned> counter{0};
    const fs::path path(finalPath);
    const std::string token = ".~" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // For "out/a.exr", process 12 and counter 0 this gives "out/.a.exr.~12-0.exr"; staying in the
    // same folder lets the rename replace the target without a copy.
    fs::path temporary = path.parent_path() / ("." + path.filename().string() + token);
    temporary += path.extension();
    m_strTemporaryPath = temporary.string();
}

CStagedOutputFile::~CStagedOutputFile()
{
    Abandon();
}

bool CStagedOutputFile::Commit()
{
    if (m_bDone)
        return false;
    std::error_code error;
    fs::rename(m_strTemporaryPath, m_strFinalPath, error);
    if (error) {
        Abandon();
        return false;
    }
    m_bDone = true;
    return true;
}

void CStagedOutputFile::Abandon()
{
    if (m_bDone)
        return;
    std::error_code error;
    fs::remove(m_strTemporaryPath, error);
    m_bDone = true;
}
