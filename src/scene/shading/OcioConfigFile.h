#pragma once

#include <OpenColorIO/OpenColorIO.h>

#include <string>

// Reads the colour configuration file at path through one open descriptor (CUserFile), its
// search paths relative to its own folder as when read by name. Null, with error naming the
// path and the reason, when the file is missing, no regular readable file within
// g_nLargestOCIOConfigBytes, or no configuration.
OCIO_NAMESPACE::ConstConfigRcPtr ReadOcioConfigFile(const std::string& path, std::string& error);
