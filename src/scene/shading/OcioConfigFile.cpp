/*
 * Turns a user-named file into an OpenColorIO configuration by reading its text into memory and
 * then parsing it, either stage ending in null when it fails.
 */
#include "scene/shading/OcioConfigFile.h"

#include "core/UserFile.h"
#include "core/UserFileText.h"
#include "scene/shading/IGlobalDataController.h"

#include <filesystem>
#include <sstream>

namespace OCIO = OCIO_NAMESPACE;

OCIO::ConstConfigRcPtr ReadOcioConfigFile(const std::string& path, std::string& error)
{
    CUserFile file;
    std::string text;
    if (file.Open(path, g_nLargestOCIOConfigBytes, error) != eUserFile::Usable ||
        !ReadUserFileText(file, text, error))
        return nullptr;
    try {
        std::istringstream stream(text);
        // The parsed configuration is const, and a stream carries no path, so the folder is set on
        // an editable copy.
        const OCIO::ConfigRcPtr config = OCIO::Config::CreateFromStream(stream)->createEditableCopy();
        config->setWorkingDir(std::filesystem::path(path).parent_path().string().c_str());
        return config;
    } catch (const OCIO::Exception& exception) {
        error = std::string("not a colour configuration (") + exception.what() + "): " + path;
    }
    return nullptr;
}
