#pragma once

#include "core/ZarimApiRecords.h"
#include "scene/lightnode/IRenderJob.h"
#include "scene/lightnode/LightNodeTypes.h"
#include "scene/lightnode/eChannels.h"
#include "scene/project/CAreaLightHelpers.h"

#include <OpenColorIO/OpenColorIO.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfOutputFile.h>
#include <QFutureWatcher>
#include <QList>
#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CLiveRenderDataBase;
class CRenderJobChunk;
class CRenderManager;
class CStagedOutputFile;
class IOutputFileConversion;
class IRenderRequester;

// One request for pixels: a light's preview or list thumbnail, the canvas (every light as its
// own slice), one light's canvas slice, a resize of a canvas target, the production map, a
// preset thumbnail or an area light's card. The request fills the public fields before the job
// is queued; from then on its manager owns it until the requester has heard the outcome.
class CRenderJob : public QObject, public IRenderJob
{
    Q_OBJECT

public:
    static constexpr unsigned sm_nPurposeProduction = 1;
    static constexpr unsigned sm_nPurposePreview = 2;
    static constexpr unsigned sm_nOutputMemory = 1;
    static constexpr unsigned sm_nOutputFile = 2;
    static constexpr unsigned sm_nUnset = 255;
    static constexpr unsigned sm_nInvalidDuplicateKind = 0xFFFFFFFFu;
    // Runs of a canvas or preview job whose bands keep failing before it counts as skipped.
    static constexpr unsigned sm_nMostRuns = 3;

    using SliceEntry = std::pair<std::pair<CLightNodeBase*, CCacheColour*>, eBlendModeTypes>;

    CRenderJob(IRenderRequester& requester, CRenderManager* manager);
    ~CRenderJob() override;

    // The two unique ids are equal.
    bool IsThisJob(const CRenderJob& other) const;
    // Called on a queued job with an incoming one: whether the incoming one replaces it.
    bool IsPotentialDuplicateJob(const CRenderJob& incoming) const;
    // Whether a job that replaces this one stops it while it runs. A forced canvas job, once
    // running, finishes: only a queued one gives way, so a stream of them still updates the map.
    bool GivesWayWhileRunning() const;

    Q_INVOKABLE bool ForceAllNodesToRender() const { return m_bForceAllNodes; }
    // Height n and width 2n.
    Q_INVOKABLE void InitialiseSize(int nHeight);
    Q_INVOKABLE void InitialiseSize(int nWidth, int nHeight);
    Q_INVOKABLE bool IsHeight(int nHeight) const;

    // Pre-fills a light's image with the value that its master blend leaves unchanged: the
    // largest float for a non-inverted low pass, 1 for multiply; otherwise the image is left.
    static void FillNeutralBlendValue(CCacheColour* image, size_t count,
                                      const CLightNodeBase& node);
    // The whole job, as one task on its manager's own thread: its passes, then a file job's
    // files (CRenderManager::PerformPostRenderOperations).
    static void RenderJobBlocking(CRenderJob* job);
    // One pass over the current node in row bands; false when the job was cancelled meanwhile.
    static bool ProcessJob(CRenderJob* job);
    // Clears rows [first, end) of the output to the value an unrendered pixel of the job's
    // light has: zero, or the blend's neutral value (a production map starts at zero).
    void ClearOutputRows(unsigned first, unsigned end);
    // On the job's thread before its first pass: makes the job's own image (left uncleared:
    // the bands clear it), the display image and the temporary output file. False, with the
    // failure reported, when one cannot be made.
    bool MakeOutput();
    // On the GUI thread as the job starts: copies the job's node, or every light of the node
    // list that the job renders (all of them when forced, else those the project lets render),
    // so that no band reads a light the GUI thread goes on editing.
    void TakeLightSnapshots();
    // On the GUI thread as a card job starts: its light's id and the format of its files as
    // the host's settings and the conversion's texture options are now.
    void TakeCardFormat(IOutputFileConversion& conversion);
    // On the GUI thread before a failed canvas or preview job runs again: drops what the
    // failed run left (slices, its own image, the failure).
    void PrepareToRunAgain();
    bool HasFailed() const { return m_bFailed; }
    std::string GetBandFailure() const;

    // IRenderJob.
    unsigned GetUniqueId() const override { return m_nUniqueId; }
    std::string GetJobIdentifierText() const override;
    eJobType GetJobType() const override { return m_eJobType; }
    // The copy of the light the bands render now (TakeLightSnapshots).
    CLightNodeBase* GetLightNode() const override { return m_pRenderNode; }
    CCacheColour* GetOutputImage() const override
    {
        return m_ppOutputImage ? *m_ppOutputImage : nullptr;
    }
    // The job's own size for previews, thumbnails and production, the target's otherwise.
    unsigned GetRenderWidth() const override;
    unsigned GetRenderHeight() const override;
    float GetAngularWidth() const override { return m_fAngularWidth; }
    CLiveRenderSettings* GetTargetRenderData() const override;
    std::shared_ptr<const CCanvasFrame> GetCanvasFrame() const override;
    CProductionRenderParameters* GetProductionParameters() const override
    {
        return m_pProductionParameters.get();
    }
    // Cancelled by its manager or by the render that asked for it.
    bool IsCancelled() const override
    {
        return m_bCancelled || (m_pRequesterCancel && *m_pRequesterCancel);
    }
    void FinishRenderRows(unsigned firstRow, unsigned endRow) override;
    void FinishPreviewRows(unsigned firstRow, unsigned endRow) override;
    void ReportBandFailure(const std::string& error) override;

    // Class-wide counter of unique ids: starts at 1, post-incremented by every new job.
    static std::atomic<unsigned> sm_nNextUniqueIdentifier;

    const unsigned m_nUniqueId;
    unsigned m_nDuplicateKind = 0;
    eJobType m_eJobType = static_cast<eJobType>(0);
    float m_fAngularWidth = 6.2831855f;
    unsigned m_nPurpose = sm_nUnset;
    unsigned m_nOutputKind = sm_nUnset;
    bool m_bDisplayImage = false;
    CLightNodeBase* m_pNode = nullptr;
    float m_fPassCount = 1.0f;
    std::vector<CLightNodeBase*> m_vecNodeList;
    // The job's own copies of m_pNode and of the node list's lights (null for a light the job
    // leaves out), and the one of them its bands render now.
    std::unique_ptr<CLightNodeBase> m_pNodeSnapshot;
    std::vector<std::unique_ptr<CLightNodeBase>> m_vecLightSnapshots;
    CLightNodeBase* m_pRenderNode = nullptr;
    unsigned m_nRunCount = 0;
    std::string m_strColourSpace;
    std::string m_strViewName;
    std::string m_strDisplayName;
    float m_fExposure = 1.0f;
    int m_anChannelMask[4] = {1, 1, 1, 1};
    eChannels m_eDisplayedChannel = eCH_PremultipliedRGBA;
    OCIO_NAMESPACE::ConstProcessorRcPtr m_pProcessor;
    CCacheColour** m_ppOutputImage = nullptr;
    CCacheColour* m_pOwnImage = nullptr;
    // The output holds an earlier render's pixels, or none yet: each band of the next pass
    // clears its rows before it renders them, on the pool rather than on the thread that
    // queues the job.
    bool m_bClearOutput = false;
    // The job's own image is made on the job's thread (MakeOutput), not when it is queued.
    bool m_bMakeOutput = false;
    IRenderRequester* m_pRequester;
    unsigned char* m_pDisplayImage = nullptr;
    std::vector<SliceEntry> m_vecSliceList;
    std::string m_strRawTempFolder;
    std::string m_strTempOutputFile;
    // Why the job's files could not be written; empty when they were, or when nobody said. The
    // conversions, which only read the job, fill it in.
    mutable std::string m_strFailure;
    // The job's own settings: a cancelled job may run on after the render that asked for it.
    std::shared_ptr<CProductionRenderParameters> m_pProductionParameters;
    // The file type of a file-output job (a live project's proxy format settled), fixed on the
    // GUI thread as the job starts.
    unsigned m_nFileType = sm_nUnset;
    // A card job's light id and file format (TakeCardFormat): its files are named and written
    // by them, whatever becomes of the light, the host's settings or the project meanwhile.
    unsigned m_nCardLightId = ZARIM_NO_LIGHT_ID;
    CAreaLightHelpers::CCardFormat m_CardFormat;
    // A file-output job's files, written under staged names on its thread and moved into place
    // on the GUI thread once the job has ended uncancelled; dropped with the job otherwise.
    bool m_bFilesWritten = false;
    std::unique_ptr<CStagedOutputFile> m_pStagedOutput;
    std::unique_ptr<CStagedOutputFile> m_pStagedThumbnail;
    CLiveRenderDataBase* m_pTargetRenderData = nullptr;
    bool m_bOwnsTarget = false;
    bool m_bForRenderer = false;
    std::unique_ptr<OPENEXR_IMF_NAMESPACE::OutputFile> m_pOutputFile;
    OPENEXR_IMF_NAMESPACE::FrameBuffer m_OutputFrameBuffer;
    CRenderManager* m_pManager;
    QFutureWatcher<void> m_JobWatcher;
    QList<CRenderJobChunk*> m_lstBands;
    // Set on the GUI thread, read by the bands between rows: the job ends with no result.
    std::atomic<bool> m_bCancelled{false};
    // Set from any thread by the render that asked for the job once it no longer wants it (its
    // host has gone); null when it cannot be withdrawn so.
    std::shared_ptr<const std::atomic<bool>> m_pRequesterCancel;
    // Set by a band that could not render its rows: the job has no result.
    std::atomic<bool> m_bFailed{false};
    // Canvas and slice jobs: the target's frame when the job started, which its pixels are for.
    std::shared_ptr<const CCanvasFrame> m_pFrame;
    bool m_bForceAllNodes = false;
    unsigned m_nWidth = 0;
    unsigned m_nHeight = 0;

signals:
    void signalJobSliceComplete();

public slots:
    void slotJobStarted();
    void slotJobCanceled();
    void slotJobFinished();
    void slotJobProcessed(int nIndex);

private:
    // RenderJobBlocking's work, on the job's thread.
    static void Run(CRenderJob* job);
    void DestroyBands();
    // Clears the whole output band by band, when no pass has.
    void ClearOutput();

    mutable std::mutex m_FailureMutex;
    // The first failed band's error.
    std::string m_strBandFailure;
};
