/*
 * Gives controller tests a started, headless CMainUI with clean settings and a private proxy
 * folder, plus helpers to observe what it does. SetUp prepares the temporary folder, the settings
 * and an environment variable before it builds and starts the controller, and TearDown destroys
 * the controller before it clears them. Tests hand the recording requester to their requests and
 * read its counters afterwards, while the box closer keeps error dialogs from blocking a run.
 * Lights added through the fixture go into the global project settings.
 */
#pragma once

#include "CleanSettings.h"
#include "app/CMainUI.h"
#include "core/CCacheColour.h"
#include "core/CLiveSettings.h"
#include "kit/CErrorDialog.h"
#include "render/IRenderRequester.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

class CRecordingRequester final : public IRenderRequester
{
public:
    void RenderComplete(CRenderJob*) override { ++m_nComplete; }
    void RenderFailed(CRenderJob*) override { ++m_nFailed; }
    void RenderSkipped(CRenderJob*) override { ++m_nSkipped; }

    int m_nComplete = 0;
    int m_nFailed = 0;
    int m_nSkipped = 0;
};

// Closes every error box the controller shows, keeping its text.
class CErrorBoxCloser
{
public:
    CErrorBoxCloser()
    {
        // A modal box runs its own event loop, which also serves this timer, so the box is closed
        // even while the code that opened it is still waiting.
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets())
            {
                auto* box = qobject_cast<CErrorDialog*>(widget);
                if (box && box->isVisible())
                {
                    m_vMessages.push_back(box->m_strMessage);
                    box->reject();
                }
            }
        });
        m_Timer.start(5);
    }

    // The texts of the boxes shown so far, once the event loop has shown those queued (the
    // render's own errors open after it).
    const std::vector<std::string>& Shown()
    {
        QElapsedTimer clock;
        clock.start();
        // Gives up after ten seconds, so a box that never leaves the queue cannot hang the calling
        // test.
        while (CErrorDialog::QueuedBoxCount() != 0 && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return m_vMessages;
    }

    std::vector<std::string> m_vMessages;

private:
    QTimer m_Timer;
};

// A started controller (standalone, headless) whose proxy images go to a private folder.
class RenderControllerTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        UseCleanSettings(m_data.path());
        // Set before the controller exists, so its constructor and Startup both run with the
        // private folder in place.
        setenv("ZARIM_TEMPRENDER_DIR", ProxyFolder().c_str(), 1);
        m_pController = std::make_unique<CMainUI>();
        ASSERT_TRUE(m_pController->Startup(eSUM_Standalone));
    }

    void TearDown() override
    {
        m_pController.reset();
        CLiveSettings::sm_cSettings.UnregisterSettingValue("custom_export_presets", "");
        unsetenv("ZARIM_TEMPRENDER_DIR");
        QSettings("Tessmoor", "LumerinV5").clear();
    }

    std::string ProxyFolder() const { return m_data.path().toStdString() + "/proxy/"; }
    std::string RawFolder() const { return ProxyFolder() + "ZarimBuckets"; }
    std::string Path(const std::string& relative) const
    {
        return m_data.path().toStdString() + "/" + relative;
    }
    static RUZOrAvaruziVazoridu& Project() { return *g_pProjectSettings; }

    // A flat light of the project; card lights render to an area-light card.
    CLNSuperLight* AddLight(unsigned id, bool card = false, bool on = true)
    {
        auto* light = new CLNSuperLight(eLNT_SuperLight, *m_pController, *m_pController);
        light->m_nNodeId = id;
        light->m_eMasterShader = eST_Flat;
        light->m_MasterSolidData.m_ColourHSVA = Imath::Color4f(0.2f, 0.5f, 1.0f, 1.0f);
        light->UpdateLightShaderConnections();
        light->UpdateDimensions(0.4f, 0.3f);
        // Ids spread the lights sideways in steps of 0.3: 7 lands at 3.1 and 8 at 3.4. Only the
        // last digit counts, so 7 and 17 would share a place.
        light->UpdatePosition(1.0f + 0.3f * static_cast<float>(id % 10), 1.4f);
        light->m_RenderableNodeData.m_bRenderToCard = card;
        light->SetToLightOn(on);
        // Ownership passes to the project here; the returned pointer is a plain view of the node.
        Project().AddNode(std::unique_ptr<CLightNodeBase>(light));
        return light;
    }

    // Declared ahead of the controller, like the folder: members are destroyed in reverse order,
    // so both outlive it.
    CRecordingRequester m_requester;
    QTemporaryDir m_data;
    std::unique_ptr<CMainUI> m_pController;
};
