#pragma once

#include "scene/project/eExportFileTypes.h"

#include <string>

// What the host link's outbound side offers the rest of the program; implemented by the
// application controller.
class IApiOutboundCommsCallbacks
{
public:
    virtual ~IApiOutboundCommsCallbacks() = default;

    // Two new paths in the live-update temporary folder with the type's extension; a text stays
    // unchanged when that folder is not set.
    virtual void GetNewRawFilenames(std::string& first, std::string& second,
                                    eExportFileTypes type, bool card) = 0;
    // The interface version the connection library reported at the handshake.
    virtual unsigned GetDLLApiVersion() = 0;
};
