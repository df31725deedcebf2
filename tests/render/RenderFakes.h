#pragma once

#include "ProjectFakes.h"
#include "CNoOutputConversion.h"

#include "core/CCacheColour.h"
#include "render/CRenderJob.h"
#include "render/CRenderManager.h"
#include "scene/project/IOutputFileConversion.h"
#include "render/IRenderRequester.h"
#include "scene/lightnode/CRenderJobChunk.h"
#include "scene/lightnode/IRenderJob.h"
#include "scene/shading/CSharedTextureSystem.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Holds render threads until opened.
class CGate
{
public:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        ++m_nWaiting;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_bOpen; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bOpen = true;
        m_Changed.notify_all();
    }
    // True once a thread waits at the gate (within the time limit).
    bool WaitForArrival()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_nWaiting > 0; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_bOpen = false;
    int m_nWaiting = 0;
};

// A light that paints every pixel of its rows with one colour, by its master blend, and can
// hold its render at a gate.
class CScriptedLight : public CTestLightNode
{
public:
    CScriptedLight(ILightNotifier& notifier, IGlobalDataController& controller, unsigned id,
                   CCacheColour colour)
        : CTestLightNode(notifier, controller)
        , m_Colour(colour)
    {
        m_nNodeId = id;
    }

    // A copy of the colour, blend and behaviour that counts its bands on this light.
    std::unique_ptr<CLightNodeBase> CreateRenderSnapshot() override
    {
        auto copy = std::make_unique<CScriptedLight>(m_rNotifier, AccessGlobalDataController(),
                                                     m_nNodeId, m_Colour);
        copy->m_bRenderToCard = m_bRenderToCard;
        copy->m_eBlend = m_eBlend;
        copy->m_bInvert = m_bInvert;
        copy->m_pGate = m_pGate;
        copy->m_bFirstBandOnly = m_bFirstBandOnly;
        copy->m_bFail = m_bFail || m_nFailingCopies > 0;
        copy->m_pSource = this;
        ++m_nCopies;
        if (m_nFailingCopies > 0)
            --m_nFailingCopies;
        return copy;
    }

    eBlendModeTypes GetMasterBlend() const override { return m_eBlend; }
    bool GetMasterInvertBlend() const override { return m_bInvert; }
    float GetRenderAngleHint() override { return 6.2831855f; }

    bool CreatePreviewFloat(int width, int, int firstRow, int endRow, CCacheColour* out, int,
                            CThreadState&) override
    {
        if (m_bFail)
            return false;
        Paint(out + static_cast<size_t>(firstRow) * width,
              static_cast<size_t>(endRow - firstRow) * width);
        return true;
    }
    bool RenderCanvasChunk(const CRenderJobChunk& band, CThreadState&, std::string&) override
    {
        return PaintBand(band);
    }
    bool RenderProductionChunk(const CRenderJobChunk& band, CThreadState&, std::string&) override
    {
        return PaintBand(band);
    }

    CCacheColour m_Colour;
    eBlendModeTypes m_eBlend = eBMT_Add;
    bool m_bInvert = false;
    CGate* m_pGate = nullptr;
    // Paints the band that starts at row 0 only, as a light covering part of the map.
    bool m_bFirstBandOnly = false;
    // Fails every band.
    bool m_bFail = false;
    // The render copies taken, and how many of the next ones fail (GUI thread only).
    int m_nCopies = 0;
    int m_nFailingCopies = 0;
    // The paints of this light and its copies: one a band of a canvas or production job, one a
    // row of a preview (whose bands render row by row).
    std::atomic<int> m_nPaints{0};

private:
    bool PaintBand(const CRenderJobChunk& band)
    {
        if (m_bFail)
            return false;
        if (m_bFirstBandOnly && band.GetFirstRow() != 0)
            return true;
        const IRenderJob* job = band.GetJob();
        const size_t width = job->GetRenderWidth();
        Paint(job->GetOutputImage() + band.GetFirstRow() * width,
              (band.GetEndRow() - band.GetFirstRow()) * width);
        return true;
    }
    void Paint(CCacheColour* rows, size_t count)
    {
        if (m_pGate)
            m_pGate->Wait();
        for (size_t i = 0; i < count; ++i)
            rows[i] = m_Colour;
        ++(m_pSource ? m_pSource : this)->m_nPaints;
    }

    // The light a render copy was taken from.
    CScriptedLight* m_pSource = nullptr;
};

// Records every outcome; onComplete looks at the job during the call.
class CRecordingRequester : public IRenderRequester
{
public:
    struct CEvent
    {
        char m_cKind; // 'C' complete, 'F' failed, 'S' skipped
        unsigned m_nJobId;
    };

    void RenderComplete(CRenderJob* job) override
    {
        m_vEvents.push_back({'C', job->m_nUniqueId});
        if (m_OnComplete)
            m_OnComplete(*job);
    }
    void RenderFailed(CRenderJob* job) override { m_vEvents.push_back({'F', job->m_nUniqueId}); }
    void RenderSkipped(CRenderJob* job) override { m_vEvents.push_back({'S', job->m_nUniqueId}); }

    std::string Kinds() const
    {
        std::string kinds;
        for (const CEvent& e : m_vEvents)
            kinds += e.m_cKind;
        return kinds;
    }

    std::vector<CEvent> m_vEvents;
    std::function<void(CRenderJob&)> m_OnComplete;
};

// A processor that multiplies colour by the exposure, on a configuration of its own.
inline bool BuildExposureProcessor(OCIO_NAMESPACE::ConstProcessorRcPtr& out, const char*,
                                   const char*, const char*, float exposure, const int*)
{
    const auto cdl = OCIO_NAMESPACE::CDLTransform::Create();
    const double slope[3] = {exposure, exposure, exposure};
    cdl->setSlope(slope);
    out = OCIO_NAMESPACE::Config::CreateRaw()->getProcessor(cdl);
    return true;
}

// Records the final-file conversions (on the job's thread) instead of writing them, or writes
// them as well when asked to.
class CRecordingManager : public CRenderManager
{
public:
    using CRenderManager::CRenderManager;

    bool ConvertJobToEXR(const CRenderJob& job, const std::string* path) override
    {
        m_strCalls += "EXR;";
        if (m_OnConvert)
            m_OnConvert();
        return m_bWriteFiles ? CRenderManager::ConvertJobToEXR(job, path) : m_bConversionResult;
    }
    bool ConvertJobToHDR(const CRenderJob& job, const std::string* path) override
    {
        m_strCalls += "HDR;";
        if (m_OnConvert)
            m_OnConvert();
        return m_bWriteFiles ? CRenderManager::ConvertJobToHDR(job, path) : m_bConversionResult;
    }
    bool ConvertCardRenderJob(CRenderJob& job) override
    {
        m_strCalls += "Card;";
        return m_bWriteFiles ? CRenderManager::ConvertCardRenderJob(job) : m_bConversionResult;
    }

    std::string m_strCalls;
    bool m_bConversionResult = true;
    bool m_bWriteFiles = false;
    // Called as a map's conversion begins.
    std::function<void()> m_OnConvert;
};

// Processes GUI events until the predicate holds; false after ten seconds.
inline bool WaitFor(const std::function<bool()>& predicate)
{
    return QTest::qWaitFor(predicate, 10000);
}

// A project with scripted lights and a running manager that builds exposure processors.
class CManagerFixture : public testing::Test
{
protected:
    CManagerFixture()
        : m_Manager(m_Test.m_Project, "Test Render Manager", m_Conversion)
    {
        CSharedTextureSystem::InitialiseTextureSystem();
        m_Manager.SetColourProcessorBuilder(&BuildExposureProcessor);
        m_Manager.Startup();
    }

    CScriptedLight* AddLight(CCacheColour colour, bool on = true)
    {
        auto* light = new CScriptedLight(m_Test.m_Notifier, m_Test.m_Controller,
                                         static_cast<unsigned>(100 + m_vLights.size()), colour);
        light->SetToLightOn(on);
        m_Test.m_Project.AddNode(std::unique_ptr<CLightNodeBase>(light));
        m_vLights.push_back(light);
        return light;
    }

    // A preview job of the light (purpose 2, memory output).
    CRenderJob* NewPreview(CLightNodeBase* light, unsigned width = 8, unsigned height = 4)
    {
        auto* job = new CRenderJob(m_Requester, &m_Manager);
        job->m_eJobType = JT_NODE_PREVIEW;
        job->m_nDuplicateKind = JT_NODE_PREVIEW;
        job->m_nPurpose = CRenderJob::sm_nPurposePreview;
        job->m_nOutputKind = CRenderJob::sm_nOutputMemory;
        job->m_pNode = light;
        job->InitialiseSize(static_cast<int>(width), static_cast<int>(height));
        return job;
    }

    // A canvas job over every light of the project, into target.
    CRenderJob* NewCanvasJob(CLiveRenderDataBase& target)
    {
        auto* job = new CRenderJob(m_Requester, &m_Manager);
        job->m_eJobType = JT_CANVAS_UPDATE;
        job->m_nDuplicateKind = JT_CANVAS_UPDATE;
        job->m_nPurpose = CRenderJob::sm_nPurposePreview;
        job->m_nOutputKind = CRenderJob::sm_nOutputMemory;
        job->m_pTargetRenderData = &target;
        job->m_vecNodeList = m_Test.m_Project.GetLightNodes();
        return job;
    }

    // A production map job writing through the temporary file in folder.
    CRenderJob* NewProduction(CProductionRenderParameters& parameters, const std::string& folder,
                              unsigned width = 16)
    {
        auto* job = new CRenderJob(m_Requester, &m_Manager);
        job->m_eJobType = JT_PRODUCTION_RENDER;
        job->m_nDuplicateKind = JT_PRODUCTION_RENDER;
        job->m_nPurpose = CRenderJob::sm_nPurposeProduction;
        job->m_nOutputKind = CRenderJob::sm_nOutputFile;
        // Not owned: the test reads what the job writes into them.
        job->m_pProductionParameters =
            std::shared_ptr<CProductionRenderParameters>(std::shared_ptr<void>(), &parameters);
        job->m_strRawTempFolder = folder;
        job->m_vecNodeList = m_Test.m_Project.GetLightNodes();
        job->InitialiseSize(static_cast<int>(width / 2));
        return job;
    }

    bool WaitForEvents(size_t count)
    {
        return WaitFor([&] { return m_Requester.m_vEvents.size() >= count; });
    }

    CTestProject m_Test;
    CNoOutputConversion m_Conversion;
    CRecordingRequester m_Requester;
    CRecordingManager m_Manager;
    std::vector<CScriptedLight*> m_vLights;
};
