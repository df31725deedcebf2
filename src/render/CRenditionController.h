#pragma once

#include "glowvex/GlowvexObject.h"
#include "scene/lightnode/IGlowvexInternalComms.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

class CGlowvexMapBuilder;
class IGlowvexExternalComms;
class QWidget;

// The only owner of the real-time renderer object and the only code that calls it: one request
// per renderer operation. Answers come back through IGlowvexExternalComms.
class CRenditionController : public QObject, public IGlowvexInternalComms
{
    Q_OBJECT

public:
    // Initialises the renderer library with RenderThreadCount(the ideal thread count).
    CRenditionController();
    ~CRenditionController() override;

    // Render threads for a machine with that many ideal threads: 4 fewer from 4 up, else 2
    // fewer; fewer than 2 gives 0.
    static int RenderThreadCount(int idealThreads);

    // Creates the renderer object (100 x 100, child of parent) and connects its signals;
    // sampling starts paused.
    bool Startup(QWidget* parent, IGlowvexExternalComms& callbacks);
    void DoVerboseLogging(bool verbose) { m_bVerbose = verbose; }

    // The map is built away from the GUI thread and reaches the renderer when built; false for
    // pixels that do not fit the size set by RequestChangeProperties.
    bool RequestLiveUpdate(const CCacheColour* pixels, unsigned width, bool restart) override;
    // Holds back the next builds of the render view's map (CGlowvexMapBuilder::Hold); null
    // before the first live update.
    std::shared_ptr<void> HoldMapBuilds(std::chrono::milliseconds cap);
    bool RequestShaderUpdate(const CGlowvexShader& shader) override;
    bool RequestDiffuseReflectionUpdate(float diffuse, float reflection) override;
    bool RequestGetCameraMatrix(float* details) override;
    bool RequestGetCameraWorldTranslation(Imath::V3f& position) override;
    bool RequestGetCameraWorldLookPos(Imath::V3f& direction) override;
    bool RequestModelLoad(const QString& file) override;
    bool RequestGetModelLoadError(QString& error) override;
    bool RequestSetCameraMatrix(float* matrix) override;
    bool RequestSetCameraDetails(float* details) override;
    bool RequestSetUpVector(int up, bool flag) override;
    bool RequestSetFloorVisibility(bool visible, float level) override;
    bool RequestSetEnvironmentVisibility(bool show, unsigned long colour, bool second) override;
    bool RequestSetEnvironmentMatrix(const float* matrix) override;
    bool RequestSetCameraView(int instance) override;
    bool RequestGetCameraDetails(int& count, CGlowvexCamera** cameras, int reserved) override;
    bool RequestStopRendering() override;
    bool RequestStartRendering() override;
    bool RequestBackplateLoad(const char* file, std::string& reason) override;
    bool RequestChangeProperties(int a, int b, int c, int d) override;
    bool RequestSetLightPaintMode(bool on) override;
    bool RequestSetGlowvexWindowState(bool state) override;
    bool RequestSetRaytraceOptions(int depth) override;
    bool RequestGetRaytraceOptions(int& depth) override;
    bool RequestSetMaxPasses(unsigned passes) override;
    bool RequestImageResize(int width, int height) override;
    bool RequestGetCurrentImageSize(unsigned& width, unsigned& height) override;
    bool RequestGetCurrentlyAvailablePass(int& pass, unsigned& imageCounter) override;
    bool RequestGetImageData(float** pixels, int& width, int& height) override;
    bool RequestGetUpVector(int& up) override;
    bool RequestGetGlowvexVersion(unsigned& version) override;
    bool RequestGetCurrentRenderStatus(unsigned& status) override;
    bool RequestGetCurrentLoadPercentage(float& percentage) override;
    bool RequestPauseSampling(bool pause) override;
    bool RequestAlterProjectionOffset(int dx, int dy) override;
    bool RequestScaleProjectionOffset(float factor) override;
    bool RequestGetTimeRange(double& start, double& end) override;
    bool RequestSetTimeValue(double time) override;
    bool RequestTraceRay(unsigned x, unsigned y, CLightPaintData& result) override;
    bool RequestFrameAll() override;
    bool RequestIsLoadingGeometry() override;
    bool RequestCreateAreaLight(int id) override;
    bool RequestDeleteAreaLight(int id) override;
    bool RequestAreaLightVisibility(int id, bool visible) override;
    bool RequestSetAreaLightTransform(int id, const Imath::M44f& matrix, float width,
                                      float height) override;
    bool RequestLiveAreaLightUpdate(int id, int width, int height,
                                    const CCacheColour* pixels) override;
    bool RequestSetAreaLightVisibility(int id, bool visible) override;
    bool RequestSetAreaLightFalloff(int id, int falloff) override;
    bool RequestSetAreaLightIlluminationParameters(float global, float glancing) override;

    // The renderer object, for the render view that hosts it; null before Startup.
    GlowvexObject* GetGlowvexObject() const { return m_pGlowvex; }

public Q_SLOTS:
    void slotOpenFileStatus(QString qstrFilename, bool bSuccess, unsigned int nUpVector);
    void slotRenderComplete();

private:
    void Error(const char* text);
    void Success(const char* text);
    void Verbose(const char* text);

    IGlowvexExternalComms* m_pCallbacks = nullptr;
    QPointer<GlowvexObject> m_pGlowvex;
    std::unique_ptr<CGlowvexMapBuilder> m_pMapBuilder;
    // The reader's reason of the load whose end is being reported.
    QString m_strModelLoadError;
    bool m_bVerbose = false;
};
