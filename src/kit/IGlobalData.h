#pragma once

#include <cstdint>
#include <string>

class CLiveRenderData;
class IZarimSettings;
enum eDllReturn : uint32_t;

// The application's key handling, offered every key pressed in a kit text box, the generic
// settings queries, the program's folder and the modified mark of the open project.
class IGlobalData
{
public:
    // Where a settings answer came from.
    enum eSettingType : int32_t
    {
        eST_Failed = 0,
        eST_Default = 1,
        eST_Stored = 2,
        eST_NotSet = 3,
        eST_Environment = 4,
    };

    // The numbers of the application settings.
    enum eSettingName : int32_t
    {
        eSN_UserDirectory = 1,
        eSN_PresetsDirectory = 3,
        eSN_LogFile = 4,
        eSN_LogLevel = 5,
        eSN_OIIOImageCacheSize = 6,
        eSN_ProxyImageDirectory = 7,
        eSN_ProxyImageResolution = 8,
        eSN_OCIOConfig = 9,
        eSN_ForceLiveFiles = 10,
        eSN_UserPreset1 = 11,
        eSN_UserPreset2 = 12,
        eSN_UserPreset3 = 13,
        eSN_UserPreset4 = 14,
        eSN_ProxyCardResolution = 15,
        eSN_BaseProxyImageResolution = 16,
        eSN_BaseProxyCardResolution = 17,
        eSN_SmartDollyScale = 18,
    };

    // The machine's ideal thread count, less 2 from 4 threads on.
    virtual int GetRenderThreadCount() const = 0;
    // The folder of the program, ending with a separator.
    virtual void GetApplicationDirectory(std::string& path) const = 0;
    // Whether a light is being dragged anywhere (panels postpone expensive work meanwhile).
    virtual bool DraggingMouse() const = 0;
    virtual void SetDraggingNodeOnCanvas(bool dragging) = 0;
    // The version number of the project file last loaded.
    virtual unsigned GetCurrentlyLoadedProjectVersion() = 0;
    // Sends the renderer map and the host map out.
    virtual eDllReturn UpdateLiveData(const CLiveRenderData& rendererData,
                                      const CLiveRenderData& hostData) = 0;
    // The application name, a blank and the short version. The buffer form copies at most
    // length - 1 characters and always ends with a zero byte; false for a null buffer or a
    // length below 1.
    virtual bool GetApplicationName(char* buffer, int length) = 0;
    virtual bool GetApplicationName(std::string& name) = 0;
    // Whether the key is also handed to GlobalKeyEvent; no side effects.
    virtual bool CanEditBoxProcessGlobalKeyEvent(unsigned modifiers, unsigned key) = 0;
    // Carries out the application-wide action bound to the key, if any.
    virtual void GlobalKeyEvent(unsigned modifiers, unsigned key) = 0;
    // Marks the open project as modified.
    virtual void SetCurrentProjectAsDirty() = 0;

    virtual IZarimSettings& GetSettingsInterface() = 0;
    // Each fills the value of the setting and answers where it came from; a setting that has no
    // value of that type answers eST_Failed and leaves the value untouched.
    virtual eSettingType QueryAttribute(eSettingName name, std::string& value) const = 0;
    virtual eSettingType QueryAttribute(eSettingName name, unsigned& value) const = 0;
    virtual eSettingType QueryAttribute(eSettingName name, float& value) const = 0;
    virtual eSettingType GetDefaultAttribute(eSettingName name, std::string& value) const = 0;
    virtual eSettingType GetDefaultAttribute(eSettingName name, unsigned& value) const = 0;
    virtual eSettingType GetDefaultAttribute(eSettingName name, float& value) const = 0;

protected:
    ~IGlobalData() = default;
};

// Set by the controller before it creates any widget; null while there is none.
extern IGlobalData* gpGlobalData;
