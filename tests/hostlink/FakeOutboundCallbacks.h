/*
 * Supplies the three callback interfaces that CZarimApiInterface is constructed with from a single
 * object, so one fake is passed three times. Tests steer its answers through the public fields and
 * read back what happened from m_writes. The three export methods all end in Write, which records
 * the call before it touches the disk. Counters and the raw and failure flags are atomic and the
 * record has a mutex; the remaining fields are plain and should be set before another thread uses
 * the object.
 */
#pragma once

#include "scene/project/IApiOutboundCommsCallbacks.h"
#include "scene/project/IOutputFileConversion.h"
#include "scene/shading/IGlobalDataController.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// The controller's side of the host link: a settable library version, live-update bookkeeping,
// raw file names in a settable folder and a file writer that records each call and writes a
// one-line file ("HDR|EXR|TIFF width height layout firstRed"), or fails on request.
struct FakeOutboundCallbacks : IApiOutboundCommsCallbacks,
                               IGlobalDataController,
                               IOutputFileConversion
{
    void SetLiveDoesNotSupportRawUpdates() override { m_raw = false; }
    // Counting starts at 1, so the first new value is 2, and GetLastLiveUpdateCounter then gives
    // 1, one behind the newest.
    unsigned int GetNewLiveUpdateCounter() override { return ++m_counter; }
    unsigned int GetLastLiveUpdateCounter() override { return m_counter - 1; }
    bool DoesLiveSupportRawUpdates() override { return m_raw; }
    void GetNewRawFilename(std::string& path, eExportFileTypes type, bool card) override
    {
        // Without a folder the caller's path stays as it was and no number is used up.
        if (m_folder.empty())
            return;
        // Cards and raw files share one counter, so a name is not handed out twice: the third file
        // in "/t" may be "/t/raw3.exr". Any type but Radiance HDR gets ".exr".
        path = m_folder + (card ? "/card" : "/raw") + std::to_string(++m_files) +
               (type == eEFT_RadianceHDR ? ".hdr" : ".exr");
    }
    void GetNewRawFilenames(std::string& first, std::string& second, eExportFileTypes type,
                            bool card) override
    {
        GetNewRawFilename(first, type, card);
        GetNewRawFilename(second, type, card);
    }
    bool IsInLiveMode() override { return m_live; }
    unsigned int GetDLLApiVersion() const override { return m_version; }

    int QueryPresetsDirectory(std::string&) const override { return 0; }
    int QueryOIIOImageCacheSize(unsigned&) const override { return 0; }
    int QueryOCIOConfig(std::string&) const override { return 0; }
    int QuerySmartDollyScale(float&) const override { return 0; }
    int QueryOCIOViewSpace(std::string&) const override { return 0; }
    int QueryLogLevel(std::string& level) const override
    {
        level = m_logLevel;
        return 4;
    }
    int QueryProxyImageFormat(eExportFileTypes& format) const override
    {
        if (!m_hasProxyFormat)
            return 0;
        format = m_proxyFormat;
        return 2;
    }

    bool ExportRawDataToHdr(int width, int height, const CCacheColour* pixels,
                            const std::string& path, eRawFileFormatFlags layout) override
    {
        return Write("HDR", width, height, pixels, path, layout);
    }
    bool ExportRawDataToExr(int width, int height, const CCacheColour* pixels,
                            const std::string& path, eRawFileFormatFlags layout,
                            unsigned int) override
    {
        return Write("EXR", width, height, pixels, path, layout);
    }
    bool ExportRawDataToTiff(int width, int height, const CCacheColour* pixels,
                             const std::string& path, eRawFileFormatFlags layout,
                             unsigned int) override
    {
        return Write("TIFF", width, height, pixels, path, layout);
    }

    bool Write(const char* kind, int width, int height, const CCacheColour* pixels,
               const std::string& path, eRawFileFormatFlags layout)
    {
        // Of the pixels only the first red value is kept, written like 0.500000; null pixels show
        // as -1.
        const std::string line = std::string(kind) + " " + std::to_string(width) + " " +
                                 std::to_string(height) + " " + std::to_string(int(layout)) +
                                 " " + std::to_string(pixels ? pixels[0].r : -1.0f);
        {
            // The lock covers the record alone, so file writing in different threads is not held
            // up by it.
            const std::lock_guard<std::mutex> lock(m_writesMutex);
            m_writes.push_back(path + " " + line);
        }
        // The check comes after the record, so a test also sees the writes that were made to fail.
        if (m_failWrites)
            return false;
        FILE* file = std::fopen(path.c_str(), "w");
        if (!file)
            return false;
        std::fprintf(file, "%s\n", line.c_str());
        // Buffered text may reach the disk only on closing, so a failed close counts as a failed
        // write.
        return std::fclose(file) == 0;
    }

    std::atomic<bool> m_raw{true};
    std::atomic<unsigned> m_counter{1};
    bool m_live = false;
    unsigned m_version = 15;
    std::string m_logLevel;
    bool m_hasProxyFormat = false;
    eExportFileTypes m_proxyFormat = eEFT_OpenEXR;
    std::string m_folder;
    std::atomic<unsigned> m_files{0};
    std::atomic<bool> m_failWrites{false};
    std::mutex m_writesMutex;
    std::vector<std::string> m_writes;
};
