#pragma once

#include "scene/project/eRawFileFormatFlags.h"

#include <cstdio>
#include <memory>
#include <string>

struct CCacheColour;
class CStagedOutputFile;

// Writes raw RGBA float pixels as a Radiance RGBE picture: the header, then flat 4-byte records
// in the buffer's row order. Use InitialiseForWriting, WriteHeader, WriteData and Close in that
// order, stopping at the first false. The picture is written under a temporary name and only
// replaces the file at the path when Close succeeds; an abandoned writer leaves nothing behind.
class CPicFile
{
public:
    CPicFile();
    virtual ~CPicFile();
    CPicFile(const CPicFile&) = delete;
    CPicFile& operator=(const CPicFile&) = delete;

    bool InitialiseForWriting(const char* path, std::string& error);
    bool WriteHeader(unsigned width, unsigned height, std::string& error);
    bool WriteData(const CCacheColour* data, std::string& error, eRawFileFormatFlags set);
    // Closes the file and moves it into place; false when writing it out failed.
    bool Close();

private:
    std::FILE* m_pFile = nullptr;
    std::unique_ptr<CStagedOutputFile> m_pStaged;
    bool m_bInitialised = false;
    bool m_bFailed = false;
    unsigned m_nWidth = 0;
    unsigned m_nHeight = 0;
};
