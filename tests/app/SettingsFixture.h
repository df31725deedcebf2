#pragma once

#include "app/CMainUI.h"
#include "core/ZarimApiRecords.h"
#include "scene/lightnode/CQuietLightNotifier.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>

// The controller's settings part alone: the operations other parts of the controller supply do
// nothing here.
class CSettingsOnlyMainUI final : public CMainUI
{
public:
    bool CanEditBoxProcessGlobalKeyEvent(unsigned, unsigned) override { return true; }
    void GlobalKeyEvent(unsigned, unsigned) override {}
    void SetCurrentProjectAsDirty() override {}
};

// An empty store, no settings variables in the environment, the user's data folder in a private
// folder, and a current project whose proxy format the test may set.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        setenv("XDG_DATA_HOME", m_data.path().toLocal8Bit().constData(), 1);
        for (const char* variable : {"ZARIM_USER_DIR", "ZARIM_PRESETS_DIR", "ZARIM_LOG_FILE",
                                     "ZARIM_LOG_LEVEL", "ZARIM_TEMPRENDER_DIR", "OCIO",
                                     "ZARIM_FORCE_LIVE_FILES"})
            unsetenv(variable);
        m_controller.RemoveAllSettings(false);
        m_project = std::make_unique<RUZOrAvaruziVazoridu>(m_notifier, m_controller);
        RUZOrAvaruziVazoridu::SetCurrentProject(m_project.get());
    }

    void TearDown() override
    {
        m_project.reset();
        m_controller.RemoveAllSettings(false);
    }

    std::string DataFolder() const { return m_data.path().toStdString() + "/"; }
    void SetProxyFormat(unsigned format)
    {
        m_project->SetProxyFormat(static_cast<eProxyFormat>(format));
    }

    QTemporaryDir m_data;
    CSettingsOnlyMainUI m_controller;
    CQuietLightNotifier m_notifier;
    std::unique_ptr<RUZOrAvaruziVazoridu> m_project;
};
