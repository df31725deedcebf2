#pragma once

#include "scene/shading/eExportFileTypes.h"

#include <string>

// What the host link asks of the application controller: the start mode, the interface
// version the connection library announced, the live-update bookkeeping and the names of
// temporary live-update files. The counter, the flag and the names are also used from the
// host link's outbound thread.
class IApiOutboundCommsCallbacks
{
public:
    virtual ~IApiOutboundCommsCallbacks() = default;

    // The host refused raw pixels: live updates go as files from now on.
    virtual void SetLiveDoesNotSupportRawUpdates() = 0;
    virtual unsigned int GetNewLiveUpdateCounter() = 0;
    virtual unsigned int GetLastLiveUpdateCounter() = 0;
    virtual bool DoesLiveSupportRawUpdates() = 0;
    // A new path in the live-update temporary folder with the type's extension; the text stays
    // unchanged when that folder is not set.
    virtual void GetNewRawFilename(std::string& path, eExportFileTypes type, bool card) = 0;
    // The same for two files (colour and alpha).
    virtual void GetNewRawFilenames(std::string& first, std::string& second,
                                    eExportFileTypes type, bool card) = 0;
    // True in live and slave mode: only then are the channel ends opened.
    virtual bool IsInLiveMode() = 0;
    // The version the connection library announced in its handshake; 0 before.
    virtual unsigned int GetDLLApiVersion() const = 0;
};
