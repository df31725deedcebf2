#pragma once

#include <string>

class IGlobalDataController;

// The application's name and version, and the way to its settings queries; implemented by the
// application controller.
class IApplicationDataInterface
{
public:
    virtual ~IApplicationDataInterface() = default;

    virtual std::string GetApplicationName() = 0;
    // The flag chooses the long form of the version text.
    virtual std::string GetVersion(bool longForm) = 0;
    virtual IGlobalDataController& GetGlobalDataController() = 0;
};
