/*
 * Lets code that depends on the application's interfaces run without the application, and lets a
 * caller observe its side effects. The interface fakes drop notifications and key events, and fail
 * settings lookups without writing to the output argument. Two of them count calls in public
 * fields instead. LogCapture replaces the process-wide Qt message handler for its lifetime and
 * gathers text in one static list, so captures must not overlap.
 */
#pragma once

#include "interfaces/IMainWindow.h"
#include "kit/CDummySettings.h"
#include "kit/IGlobalData.h"
#include "scene/lightnode/ILightNotifier.h"
#include "scene/shading/IGlobalDataController.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <string>

class CQuietNotifier final : public ILightNotifier
{
public:
    void NotifyAreaLightCreated(CLightNodeBase&, eZARIMLightType, bool) override {}
    void NotifyAreaLightDeleted(CLightNodeBase&) override {}
    void CheckForAreaLightNotifyLightTransformed(CLightNodeBase&) override {}
    void CheckForAreaLightNotifyLightPropertyChanged(CLightNodeBase&) override {}
    void UpdateAreaLightVisibility() override {}
};

// Answers every settings query with "failed", as a controller without stored settings.
class CFakeGlobalDataController final : public IGlobalDataController
{
public:
    // The output argument stays as passed in, so the caller's own default survives the 0.
    int QueryPresetsDirectory(std::string&) const override { return 0; }
    int QueryOIIOImageCacheSize(unsigned&) const override { return 0; }
    int QueryOCIOConfig(std::string&) const override { return 0; }
    int QuerySmartDollyScale(float&) const override { return 0; }
    int QueryOCIOViewSpace(std::string&) const override { return 0; }
};

class CFakeMainWindow final : public IMainWindow
{
public:
    void UpdateTitleText() override { ++m_nTitleUpdates; }
    int m_nTitleUpdates = 0;
};

// Counts the marks of the project as modified.
class CFakeGlobalData final : public IGlobalData
{
public:
    void GetApplicationDirectory(std::string&) const override {}
    bool CanEditBoxProcessGlobalKeyEvent(unsigned, unsigned) override { return false; }
    void GlobalKeyEvent(unsigned, unsigned) override {}
    void SetCurrentProjectAsDirty() override { ++m_nDirtyMarks; }
    IZarimSettings& GetSettingsInterface() override { return scDummySettings; }
    eSettingType QueryAttribute(eSettingName, std::string&) const override { return eST_Failed; }
    eSettingType QueryAttribute(eSettingName, unsigned&) const override { return eST_Failed; }
    eSettingType QueryAttribute(eSettingName, float&) const override { return eST_Failed; }
    eSettingType GetDefaultAttribute(eSettingName, std::string&) const override
    {
        return eST_Failed;
    }
    eSettingType GetDefaultAttribute(eSettingName, unsigned&) const override
    {
        return eST_Failed;
    }
    eSettingType GetDefaultAttribute(eSettingName, float&) const override { return eST_Failed; }

    // Counts calls, not changes of state: marking an already dirty project twice gives 2.
    int m_nDirtyMarks = 0;
};

// Collects the debug messages logged while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        // The static list outlives each capture, so it is emptied first, before the handler can
        // add to it.
        Store().clear();
        m_previous = qInstallMessageHandler(&LogCapture::Handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    // A copy's destructor would reinstall the previous handler while the original still captures.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The messages so far, one a line.
    std::string Text() const { return Store().join('\n').toStdString(); }

private:
    // Static because Qt takes a plain function pointer, which carries no object to Handle.
    static QStringList& Store()
    {
        static QStringList messages;
        return messages;
    }
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Warnings and other types are dropped, not passed on to the previous handler.
        if (type == QtDebugMsg)
            Store().append(text);
    }

    QtMessageHandler m_previous;
};
