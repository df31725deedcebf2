/*
 * Stands in for the raw image writer in tests: the HDR, EXR and TIFF exports ignore their
 * arguments and return false at once, so a caller gets its failure result without a file being
 * touched.
 */
#pragma once

#include "scene/project/IOutputFileConversion.h"

// Writes no raw exports: every export fails.
class CNoOutputConversion : public IOutputFileConversion
{
public:
    bool ExportRawDataToHdr(int, int, const CCacheColour*, const std::string&,
                            eRawFileFormatFlags) override
    {
        return false;
    }
    bool ExportRawDataToExr(int, int, const CCacheColour*, const std::string&, eRawFileFormatFlags,
                            unsigned) override
    {
        return false;
    }
    bool ExportRawDataToTiff(int, int, const CCacheColour*, const std::string&,
                             eRawFileFormatFlags, unsigned) override
    {
        return false;
    }
};
