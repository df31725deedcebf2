#pragma once

#include "core/ZarimApiRecords.h"

#include "scene/project/eRawFileFormatFlags.h"

#include <OpenColorIO/OpenColorABI.h>
#include <OpenImageIO/oiioversion.h>
#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QThreadPool>

#include <memory>
#include <string>

namespace OCIO_NAMESPACE {
class Processor;
}
OIIO_NAMESPACE_BEGIN
class ImageInput;
class ImageOutput;
class ImageSpec;
OIIO_NAMESPACE_END

struct CCacheColour;
class CProductionRenderParameters;
class CRenderJob;
class IOutputFileConversion;
class RUZOrAvaruziVazoridu;

// Turns render jobs into pixels one at a time: validates and queues them under a recursive
// mutex, replaces queued jobs that a newer one makes redundant and cancels a running one, runs
// the head job on a thread of its own (its bands go to the worker pool), and afterwards writes
// its files, tells its requester the outcome on the GUI thread, frees it and starts the next.
// Every operation runs on the GUI thread but those the job's thread calls: PrepareFileBasedOutput
// once it has made the job's image, and PerformPostRenderOperations with the conversions and
// thumbnail it runs once the passes are done.
class CRenderManager : public QObject
{
    Q_OBJECT

public:
    // Builds a job's colour processor from its view, display and colour-space names (each null
    // when empty), exposure and channel mask; the controller hands in the colour pipeline's.
    using ColourProcessorBuilder = bool (*)(std::shared_ptr<const OCIO_NAMESPACE::Processor>& out,
                                            const char* view, const char* display,
                                            const char* colourSpace, float exposure,
                                            const int* channelMask);

    CRenderManager(RUZOrAvaruziVazoridu& settings, const char* name,
                   IOutputFileConversion& conversion);
    ~CRenderManager() override;

    // Throws std::system_error when the system makes no thread for the jobs (a process or
    // memory limit); the manager is then left unusable, and the program should end.
    void Startup();
    // No new job starts; the running job is cancelled and waited for, the queue is purged.
    void Shutdown();

    // Takes the job over and queues it; a production job goes ahead of the queued previews but
    // not of the head. A job that validation refuses is freed (a production job's requester
    // hears RenderFailed first) and false is returned; the job must not be used afterwards.
    bool AddRenderJob(CRenderJob* job);
    void AbortRenderJob(unsigned nodeId);
    // The job with that unique id, if queued, ends with no result: a running one stops at its
    // bands' next rows and reports (RenderFailed or RenderSkipped) when its thread has ended; a
    // waiting one is dropped at once (a production requester hears RenderFailed).
    void CancelJob(unsigned id);
    void SetDebugOutputImagePath(const std::string& folder) { m_strDebugOutputFolder = folder; }
    const std::string& GetDebugOutputImagePath() const { return m_strDebugOutputFolder; }

    // Pausing and purging wait until the running job has ended.
    void PauseJobManager();
    void UnpauseRenderManager();
    // Drops every queued job but the head: freed, production requesters hear RenderFailed.
    void PurgeRenderQueue();

    bool ValidateJob(CRenderJob& job) const;
    void ProcessJob(CRenderJob* job);
    void ProcessJobComplete(CRenderJob& job, bool cancelled, bool force);
    // The queued job with that unique id and its position; null and all bits set when absent.
    CRenderJob* GetJobFromJobList(unsigned id, unsigned& index);
    void DumpJobList();
    void CleanUpMemoryFromCompletedJob(CRenderJob* job);
    void PrepareOCIO(CRenderJob& job);
    // Settles what the job renders into; an image of its own is made on its thread
    // (CRenderJob::MakeOutput), where its size cannot hold up the GUI thread.
    void PrepareOutput(CRenderJob& job);
    bool PrepareFileBasedOutput(CRenderJob& job);
    // On the job's thread: writes the temporary file, then the final map and the thumbnail
    // under staged names (a card's files as its conversion writes them); a cancel stops it
    // between rows and leaves no file. False when a file could not be written or the job was
    // cancelled or failed.
    bool PerformPostRenderOperations(CRenderJob* job);
    // On the GUI thread once the job's thread has ended: moves the staged files of a file job
    // whose post-render operations succeeded into place. False when there are none to move or
    // the final file cannot be replaced; other jobs succeed at once.
    bool CommitJobFiles(CRenderJob& job);

    // The band rule on the job's render height.
    static void GetIdealChunking(CRenderJob& job, int& bandCount, int& rowsPerBand,
                                 int& remainder);

    // Called by the job's watcher slots on the GUI thread.
    void JobStarted(CRenderJob& job);
    void JobProcessed(CRenderJob& job, int index);
    void JobFinished(CRenderJob& job);
    void JobCanceled(CRenderJob& job);

    // Final files of a file-output job, made on its thread from its temporary file (the EXR
    // map from the job's image while it still holds one); a cancelled job writes none and fails.
    virtual bool ConvertJobToEXR(const CRenderJob& job, const std::string* outputPath);
    virtual bool ConvertJobToHDR(const CRenderJob& job, const std::string* outputPath);
    virtual bool ConvertCardRenderJob(CRenderJob& job);
    // Reads the job's temporary file into a new RGBA float buffer (array new).
    static bool GetImageDataFromProductionRenderJob(const CRenderJob& job, CCacheColour** out);
    // Adjusts the output image description of ConvertJobToHDR; whether the data needs converting.
    bool GenerateHDRImageSpec(OIIO::ImageInput* input, OIIO::ImageOutput* output,
                              const OIIO::ImageSpec& in, OIIO::ImageSpec& out);

    // The texture configuration of the final EXR map: pixel format by the final image
    // format (false for an unknown one), tiles and MIP levels as the parameters ask.
    static bool MakeFinalTextureConfig(const CProductionRenderParameters& parameters,
                                       OIIO::ImageSpec& config);
    // The texture configuration of the EXR writers; channels 4 or 3.
    static OIIO::ImageSpec MakeTextureConfig(unsigned textureOptions, int channels);

    // Raw RGBA float exports; none takes over or changes the pixels.
    static bool SaveRawDataToExr(const std::string& path, const char* jobName,
                                 const CCacheColour* data, unsigned width, unsigned height,
                                 eRawFileFormatFlags set, unsigned textureOptions);
    static bool SaveRawDataToExr_PremultRGB(const std::string& path, const char* jobName,
                                            const CCacheColour* data, unsigned width,
                                            unsigned height, unsigned textureOptions);
    static bool SaveRawDataToExr_RGBA(const std::string& path, const char* jobName,
                                      const CCacheColour* data, unsigned width, unsigned height,
                                      unsigned textureOptions);
    static bool SaveRawDataToExr_RGB(const std::string& path, const char* jobName,
                                     const CCacheColour* data, unsigned width, unsigned height,
                                     unsigned textureOptions);
    static bool SaveRawDataToExr_AAA(const std::string& path, const char* jobName,
                                     const CCacheColour* data, unsigned width, unsigned height,
                                     unsigned textureOptions);
    static bool SaveRawDataToExr_PremultRGBA(const std::string& path, const char* jobName,
                                             const CCacheColour* data, unsigned width,
                                             unsigned height, unsigned textureOptions);
    static bool SaveRawDataToTiff(const std::string& path, const char* jobName,
                                  const CCacheColour* data, unsigned width, unsigned height,
                                  eRawFileFormatFlags set, unsigned textureOptions);
    static bool SaveRawDataToTiff_AAA(const std::string& path, const char* jobName,
                                      const CCacheColour* data, unsigned width, unsigned height,
                                      unsigned textureOptions);
    // Flipped top to bottom, as an EXR texture (the render-view snapshot).
    static bool SaveCacheColourToExr(const std::string& path, int width, int height,
                                     const CCacheColour* data);
    // Scaled and flipped top to bottom, as PNG (thumbnails).
    static bool SaveCacheColourToPng(const std::string& path, int width, int height,
                                     const CCacheColour* data, float scale);

    void SetColourProcessorBuilder(ColourProcessorBuilder builder) { m_pBuildProcessor = builder; }
    RUZOrAvaruziVazoridu* GetProjectSettings() const { return m_pProjectSettings; }
    const std::string& GetName() const { return m_strName; }
    bool IsBusy() const { return m_bBusy; }
    bool IsPaused() const { return m_bPaused; }
    bool IsRunning() const { return m_bRunning; }
    int GetQueueLength() const;
    // The lowest unique id of the jobs queued or running; all bits set when there are none.
    unsigned GetOldestJobId() const;
    CRenderJob* GetCurrentJob() const { return m_pCurrentJob; }

signals:
    void signalZARIM_NOTIF_THUMBNAIL(const unsigned int uLightID,
                                     const eZARIMThumbnailType eThumbnailType,
                                     const std::string& rstrFilename);
    // A job has ended and none runs or waits: its requester has heard the outcome.
    void signalQueueEmpty();

private:
    void WaitForRunningJob();
    // The requester hears RenderFailed when nothing else will reach it: for production jobs
    // that are dropped unrun.
    void DropJob(CRenderJob* job);
    // Writes the PNG thumbnail of a production job under a staged name (the job's thread);
    // announced by AnnounceThumbnail once moved into place (the GUI thread).
    static void WriteThumbnail(CRenderJob& job, const CCacheColour* image);
    void AnnounceThumbnail(const CRenderJob& job);
    // Writes the job's image into its temporary file a few rows at a time, stopping between
    // them when the job is cancelled; closes the file when all rows are written.
    static bool WriteTemporaryFile(CRenderJob& job);
    // Closes a file-output job's temporary file unwritten and removes it.
    static void DiscardTemporaryFile(CRenderJob& job);

    bool m_bBusy = false;
    mutable QRecursiveMutex m_QueueMutex;
    QList<CRenderJob*> m_lstQueue;
    CRenderJob* m_pCurrentJob = nullptr;
    bool m_bRunning = false;
    bool m_bPaused = false;
    std::string m_strDebugOutputFolder;
    std::string m_strName;
    RUZOrAvaruziVazoridu* m_pProjectSettings;
    IOutputFileConversion* m_pOutputFileConversion;
    ColourProcessorBuilder m_pBuildProcessor = nullptr;
    // The one thread that runs this manager's jobs, apart from the worker pool that runs bands.
    QThreadPool m_JobThread;
    bool m_bJobThreadKept = false;
};
