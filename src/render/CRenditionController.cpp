/*
 * Forwards requests to the real-time renderer object and passes its signals on to the callback
 * interface. Startup creates the renderer and stores the callbacks; until then, and again once the
 * renderer has been destroyed, requests that need it return false. Model loading and rendering
 * finish later, so their outcome arrives through the two slots, while other requests answer
 * directly from the renderer call. Live map pixels take a longer path, through a map builder that
 * hands the finished environment back to the renderer. Matrices are exchanged in row-major layout
 * throughout.
 */
#include "render/CRenditionController.h"

#include "core/CCacheColour.h"
#include "core/CCoordinateTransforms.h"
#include "core/eCameraDetails.h"
#include "glowvex/GlowvexTypes.h"
#include "render/CGlowvexCamera.h"
#include "render/CGlowvexMapBuilder.h"
#include "render/CGlowvexShader.h"
#include "render/IGlowvexExternalComms.h"
#include "scene/lightnode/CLightPaintData.h"

#include <QColor>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

// RequestTraceRay sleeps between attempts but not after the last, so 20 attempts at 10 ms add at
// least 19 x 10 = 190 ms before it gives up, with the calling thread blocked meanwhile.
constexpr int kTraceAttempts = 20;
constexpr unsigned long kTraceRetryMs = 10;

// The cast does no range check, so a value outside the enumeration passes through unchanged.
eUpVector ToUpVector(int up)
{
    return static_cast<eUpVector>(up);
}

} // namespace

// RequestTraceRay copies the record out block after block as raw bytes, which works only while the
// sizes add up exactly. The check covers the total size, not the order of the fields, so a
// reordered record would still compile and land in the wrong blocks.
static_assert(sizeof(vqx_glowvex_rayselection) == CLightPaintData::sm_nHitBlockSize +
                                                       CLightPaintData::sm_nIlluminationBlockSize +
                                                       CLightPaintData::sm_nReflectionBlockSize +
                                                       2 * sizeof(float),
              "the trace record fills the light-paint data's blocks");
// RequestLiveAreaLightUpdate reinterprets card pixels as vqxColor without converting them, so the
// two types must stay the same size. The order of the channels inside them is not checked here.
static_assert(sizeof(CCacheColour) == sizeof(vqxColor), "card pixels pass unchanged");

// For example, 16 ideal threads give 12 and 6 give 2, but 5 leaves 1, which becomes 0. Counts
// below 4 end at 0 as well, since 3 - 2 is already under the minimum of 2, so 6 is the first count
// with a result above 0.
int CRenditionController::RenderThreadCount(int idealThreads)
{
    const int threads = idealThreads >= 4 ? idealThreads - 4 : idealThreads - 2;
    return threads < 2 ? 0 : threads;
}

CRenditionController::CRenditionController()
{
    // The library is initialised here, before Startup can create a renderer object, and the
    // destructor's Destroy call is the counterpart.
    GlowvexObject::Init(RenderThreadCount(QThread::idealThreadCount()));
}

CRenditionController::~CRenditionController()
{
    // The order matters. The builder goes first because its callback captures this controller and
    // uses the renderer; the renderer goes next, and the library is shut down only when no object
    // of it is left here. If the parent widget has already deleted the renderer, the QPointer is
    // null and the delete does nothing.
    m_pMapBuilder.reset();
    delete m_pGlowvex.data();
    GlowvexObject::Destroy();
}

bool CRenditionController::Startup(QWidget* parent, IGlowvexExternalComms& callbacks)
{
    // A renderer that still exists is kept, so a further call does not create a second one.
    if (!m_pGlowvex)
        m_pGlowvex = new GlowvexObject(100, 100, parent);
    // Only the address is kept, so the callbacks object must outlive every request and signal that
    // may report through it.
    m_pCallbacks = &callbacks;
    if (!connect(m_pGlowvex, &GlowvexObject::OpenFileStatus, this,
                 &CRenditionController::slotOpenFileStatus))
        return false;
    if (!connect(m_pGlowvex, &GlowvexObject::Complete, this,
                 &CRenditionController::slotRenderComplete))
        return false;
    RequestPauseSampling(true);
    return m_pGlowvex && m_pCallbacks;
}

// Without callbacks, that is before Startup, the text is dropped.
void CRenditionController::Error(const char* text)
{
    if (m_pCallbacks)
        m_pCallbacks->Error(text);
}

void CRenditionController::Success(const char* text)
{
    if (m_pCallbacks)
        m_pCallbacks->Success(text);
}

// Verbose text travels through the Success callback, so the receiver gets it by the same route as
// other success messages.
void CRenditionController::Verbose(const char* text)
{
    if (m_bVerbose)
        Success(text);
}

// Checks the pixels against the map size the renderer reports, then starts a build. The unnamed
// last argument has no effect. True means that the builder accepted the pixels, not that the
// renderer already shows them.
bool CRenditionController::RequestLiveUpdate(const CCacheColour* pixels, unsigned width, bool)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestLiveUpdate");
    int mapWidth = 0;
    int mapHeight = 0;
    m_pGlowvex->getDIDOProperties(mapWidth, mapHeight);
    // The pixels are taken as an image half as high as it is wide, and its pixel count must equal
    // that of the map. A width of 1024 gives 512 x 1024 = 524288, which fits a 1024 x 512 map. The
    // casts to size_t come before the multiplications, so large sizes do not overflow int.
    if (!pixels || mapWidth < 1 || mapHeight < 1 ||
        static_cast<size_t>(width / 2) * width !=
            static_cast<size_t>(mapWidth) * static_cast<size_t>(mapHeight))
        return false;
    // The builder is created on the first accepted update and then reused. Its callback tests the
    // renderer again because the object may have gone between the start of a build and its
    // delivery.
    if (!m_pMapBuilder)
        m_pMapBuilder = std::make_unique<CGlowvexMapBuilder>(
            [this](std::shared_ptr<const GlowvexEnvironment> environment) {
                if (m_pGlowvex)
                    m_pGlowvex->setDIDOEnvironment(std::move(environment));
            });
    return m_pMapBuilder->Build(reinterpret_cast<const float*>(pixels), mapWidth, mapHeight);
}

// The builder exists only after a live update has passed its size check, so callers must cope with
// a null result.
std::shared_ptr<void> CRenditionController::HoldMapBuilds(std::chrono::milliseconds cap)
{
    return m_pMapBuilder ? m_pMapBuilder->Hold(cap) : nullptr;
}

// Translates the shader's settings into the renderer's record. The colour drives the reflection,
// while the single value is spread over the three diffuse channels as a grey.
bool CRenditionController::RequestShaderUpdate(const CGlowvexShader& shader)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestShaderUpdate");
    vqx_glowvex_shader record;
    // Clears the whole record first, so that fields not assigned below, and any padding, reach the
    // renderer as zero rather than as stack contents.
    std::memset(&record, 0, sizeof(record));
    for (int i = 0; i < 3; ++i) {
        record.reflection[i] = shader.m_afColour[i];
        record.diffuse[i] = shader.m_fValue;
    }
    record.reflection[3] = 1.0f;
    record.diffuse[3] = 1.0f;
    record.reflectionOn = 1;
    record.diffuseOn = 1;
    // The entries of m_afFresnel are used by position: 0 facing, 1 grazing, 2 exponent, 3 index of
    // refraction, 4 roughness. Whoever fills the array must keep this order.
    record.roughness = shader.m_afFresnel[4];
    record.facing = shader.m_afFresnel[0];
    record.grazing = shader.m_afFresnel[1];
    record.exponent = shader.m_afFresnel[2];
    record.fresnelStyle = static_cast<uint8_t>(shader.m_eFresnelStyle);
    record.diffuseScale = 1.0f;
    record.reflectionScale = 1.0f;
    record.ior = shader.m_afFresnel[3];
    return m_pGlowvex->setShader(record, GlowvexObject::kLayoutRowMajor);
}

bool CRenditionController::RequestDiffuseReflectionUpdate(float diffuse, float reflection)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestDiffuseReflectionUpdate");
    return m_pGlowvex->setShaderComponentCols(vqxColor(diffuse, diffuse, diffuse, 0.0f),
                                              vqxColor(reflection, reflection, reflection, 0.0f));
}

bool CRenditionController::RequestGetCameraMatrix(float* details)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestGetCameraMatrix");
    return m_pGlowvex->getCameraDetails(details, GlowvexObject::kLayoutRowMajor);
}

// Reads the camera's details and converts its translation from the renderer's space to world
// space. The up vector is fetched as well because the conversion depends on it; if either query
// fails, position is left untouched.
bool CRenditionController::RequestGetCameraWorldTranslation(Imath::V3f& position)
{
    if (!m_pGlowvex)
        return false;
    float details[CD_COUNT];
    int up = 0;
    if (!RequestGetCameraMatrix(details) || !RequestGetUpVector(up))
        return false;
    // In row-major layout, elements 12 to 14 are the first three of the fourth row, which holds
    // the translation.
    CCoordinateTransforms::ToWorld(Imath::V3f(details[12], details[13], details[14]),
                                   CCoordinateTransforms::eHostRendererSpace, position,
                                   ToUpVector(up));
    return true;
}

bool CRenditionController::RequestGetCameraWorldLookPos(Imath::V3f& direction)
{
    if (!m_pGlowvex)
        return false;
    float m[CD_COUNT];
    if (!RequestGetCameraMatrix(m))
        return false;
    // This is the row vector (0, 0, -1, 1) multiplied by the matrix: the fourth row minus the
    // third. Dividing by w turns the result into a point, which is then negated and normalised. An
    // identity matrix gives (0, 0, -1) with w = 1, and so a look vector of (0, 0, 1).
    const float x = m[12] - m[8], y = m[13] - m[9], z = m[14] - m[10], w = m[15] - m[11];
    const Imath::V3f look = Imath::V3f(-x / w, -y / w, -z / w).normalized();
    int up = 0;
    if (!RequestGetUpVector(up))
        return false;
    CCoordinateTransforms::ToWorld(look, CCoordinateTransforms::eHostRendererSpace, direction,
                                   ToUpVector(up));
    return true;
}

// The return value only covers the request itself; how the load ended is reported through
// slotOpenFileStatus.
bool CRenditionController::RequestModelLoad(const QString& file)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestModelLoad");
    return m_pGlowvex->requestOpenFile(file);
}

// Works without a renderer, since it reads the text stored by slotOpenFileStatus. The text is
// empty before any load has failed and again after a load that succeeds.
bool CRenditionController::RequestGetModelLoadError(QString& error)
{
    error = m_strModelLoadError;
    return true;
}

bool CRenditionController::RequestSetCameraMatrix(float* matrix)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestSetCameraMatrix");
    return m_pGlowvex->setCameraMatrix(matrix, GlowvexObject::kLayoutRowMajor);
}

bool CRenditionController::RequestSetCameraDetails(float* details)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestSetCameraDetails");
    return m_pGlowvex->setCameraDetails(details, GlowvexObject::kLayoutRowMajor);
}

bool CRenditionController::RequestSetUpVector(int up, bool)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestSetUpVector");
    m_pGlowvex->setUpVector(up);
    return true;
}

bool CRenditionController::RequestSetFloorVisibility(bool visible, float level)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestSetFloorVisibility");
    // The level arrives as a percentage and is passed on as a fraction: 50 becomes 0.5. It is not
    // clamped here.
    m_pGlowvex->setShowFloor(visible, 1, level / 100.0f);
    return true;
}

bool CRenditionController::RequestSetEnvironmentVisibility(bool show, unsigned long colour,
                                                           bool second)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestSetEnvironmentVisibility");
    // The colour is packed as 0xAARRGGBB, while QColor takes red, green, blue, alpha. For example,
    // 0x80FF4000 unpacks to red 255, green 64, blue 0 and alpha 128.
    const QColor unpacked(static_cast<int>((colour >> 16) & 0xFF),
                          static_cast<int>((colour >> 8) & 0xFF), static_cast<int>(colour & 0xFF),
                          static_cast<int>((colour >> 24) & 0xFF));
    m_pGlowvex->setShowEnvironment(show, second, unpacked);
    return true;
}

bool CRenditionController::RequestSetEnvironmentMatrix(const float* matrix)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestSetEnvironmentMatrix");
    return m_pGlowvex->setEnvMatrix(matrix, GlowvexObject::kLayoutRowMajor);
}

bool CRenditionController::RequestSetCameraView(int instance)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestSetCameraView");
    m_pGlowvex->jumpToCameraInstance(instance);
    return true;
}

// Replaces the caller's array with one entry for each fixed camera, preceded by the reserved
// entries. The caller owns the new array and must release it with delete[] or pass it in again.
bool CRenditionController::RequestGetCameraDetails(int& count, CGlowvexCamera** cameras,
                                                   int reserved)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestGetCameraDetails");
    if (!cameras) {
        Error("Invalid camera array passed");
        return false;
    }
    // The old array is freed here, so *cameras must be null or come from new[]; an uninitialised
    // pointer would be deleted. It is cleared at once so that it does not dangle if a later step
    // throws.
    delete[] *cameras;
    *cameras = nullptr;
    QStringList names;
    int listed = 0;
    m_pGlowvex->getAllFixedCameraInstances(names, listed);
    // Reserved entries stay at the front as default-constructed cameras, and a negative number
    // counts as none. With 2 reserved and 3 names, count is 5, and entries 2 to 4 receive the
    // instance numbers 0 to 2.
    const int fixed = reserved > 0 ? reserved : 0;
    count = fixed + names.size();
    *cameras = new CGlowvexCamera[static_cast<size_t>(count)];
    for (int j = 0; j < names.size(); ++j) {
        // The name is a temporary that lives only until this call ends. A camera that fails to
        // initialise is reported but stays in the array, and the request still returns true.
        if (!(*cameras)[fixed + j].Initialise(static_cast<unsigned>(j),
                                              names.at(j).toLatin1().constData()))
            Error("Failed to create camera details instance");
    }
    return true;
}

bool CRenditionController::RequestStopRendering()
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestStopRendering");
    m_pGlowvex->stopRendering();
    return true;
}

bool CRenditionController::RequestStartRendering()
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestStartRendering");
    m_pGlowvex->startRendering();
    // The callback comes after the start call, so its receiver is told once rendering has been
    // requested.
    if (m_pCallbacks)
        m_pCallbacks->UpdateInstigated();
    return true;
}

bool CRenditionController::RequestBackplateLoad(const char* file, std::string& reason)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestBackplateLoad");
    QString error;
    const bool loaded = m_pGlowvex->openBackgroundFile(QString(file), error);
    // The reason is overwritten on success too, so callers should judge by the return value.
    reason = error.toStdString();
    return loaded;
}

bool CRenditionController::RequestChangeProperties(int a, int b, int c, int d)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestChangeProperties");
    return m_pGlowvex->setDIDOProperties(a, b, c, d);
}

bool CRenditionController::RequestSetLightPaintMode(bool)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestSetLightPaintMode");
    return true;
}

bool CRenditionController::RequestSetGlowvexWindowState(bool)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestSetGlowvexWindowState");
    return true;
}

bool CRenditionController::RequestSetRaytraceOptions(int depth)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestSetRaytraceOptions");
    // One depth is used for all three trace limits, which is why RequestGetRaytraceOptions can
    // hand back just the third and discard the others.
    return m_pGlowvex->setTraceOptions(depth, depth, depth);
}

bool CRenditionController::RequestGetRaytraceOptions(int& depth)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestGetRaytraceOptions");
    int reflection = 0;
    int refraction = 0;
    return m_pGlowvex->getTraceOptions(reflection, refraction, depth);
}

bool CRenditionController::RequestSetMaxPasses(unsigned passes)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestSetMaxPasses");
    m_pGlowvex->setMaxPasses(passes);
    return true;
}

bool CRenditionController::RequestImageResize(int width, int height)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestImageResize");
    return m_pGlowvex->requestResize(width, height);
}

bool CRenditionController::RequestGetCurrentImageSize(unsigned& width, unsigned& height)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestGetCurrentImageSize");
    // The renderer fills signed integers, so the size goes through locals before it is converted
    // to the caller's unsigned values.
    int w = 0;
    int h = 0;
    m_pGlowvex->requestSize(w, h);
    width = static_cast<unsigned>(w);
    height = static_cast<unsigned>(h);
    return true;
}

// Asks for the pixels only to learn the pass and the image counter; the returned pixel pointer and
// the size are dropped.
bool CRenditionController::RequestGetCurrentlyAvailablePass(int& pass, unsigned& imageCounter)
{
    if (!m_pGlowvex)
        return false;
    int width = 0;
    int height = 0;
    m_pGlowvex->getPixels32Bit(width, height, &pass, &imageCounter);
    return true;
}

// Hands out the renderer's pointer without making a copy and casts its constness away to suit the
// interface. Callers should treat the pixels as read-only and must not free them. A null image
// gives false, with *pixels set to null.
bool CRenditionController::RequestGetImageData(float** pixels, int& width, int& height)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestGetImageData");
    if (!pixels)
        return false;
    int pass = 0;
    *pixels = const_cast<float*>(m_pGlowvex->getPixels32Bit(width, height, &pass, nullptr));
    return *pixels != nullptr;
}

bool CRenditionController::RequestGetUpVector(int& up)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestGetUpVector");
    up = m_pGlowvex->getUpVector();
    return true;
}

bool CRenditionController::RequestGetGlowvexVersion(unsigned& version)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestGetGlowvexVersion");
    // Only the low 16 bits are reported, so 0x00120034 would come back as 0x0034.
    version = GlowvexObject::getVersion() & 0xFFFFu;
    return true;
}

bool CRenditionController::RequestGetCurrentRenderStatus(unsigned& status)
{
    if (!m_pGlowvex)
        return false;
    status = m_pGlowvex->getStatus();
    return true;
}

bool CRenditionController::RequestGetCurrentLoadPercentage(float& percentage)
{
    if (!m_pGlowvex)
        return false;
    percentage = m_pGlowvex->getLoadPercentage();
    return true;
}

bool CRenditionController::RequestPauseSampling(bool pause)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestPauseSampling");
    m_pGlowvex->setSamplePaused(pause);
    return true;
}

bool CRenditionController::RequestAlterProjectionOffset(int dx, int dy)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestAlterProjectionOffset");
    m_pGlowvex->AlterProjectionOffset(dx, dy);
    return true;
}

bool CRenditionController::RequestScaleProjectionOffset(float factor)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestScaleProjectionOffset");
    m_pGlowvex->ScaleProjectionOffset(factor);
    return true;
}

bool CRenditionController::RequestGetTimeRange(double& start, double& end)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestGetTimeRange");
    // The range is read into a local pair first, so start and end keep their old values when the
    // renderer has no range to give.
    double range[2] = {0.0, 0.0};
    if (!m_pGlowvex->getTimeRange(range, 2))
        return false;
    start = range[0];
    end = range[1];
    return true;
}

bool CRenditionController::RequestSetTimeValue(double time)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestSetTimeValue");
    m_pGlowvex->setTimeValue(time, GlowvexObject::kLayoutRowMajor);
    return true;
}

// Traces the pixel at x, y and splits the renderer's record into the blocks of result. It blocks
// the calling thread while it retries, and result is written only when a trace succeeds.
bool CRenditionController::RequestTraceRay(unsigned x, unsigned y, CLightPaintData& result)
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestTraceRay");
    // Waiting helps only while a model loads: a position off the image never traces.
    int width = 0;
    int height = 0;
    m_pGlowvex->requestSize(width, height);
    // A negative size is raised to 0 before the cast, as it would otherwise become a huge unsigned
    // number and let any position through. With a size of 0 each position is refused. Valid
    // positions run from 0 to size - 1, so x = 100 is off an image 100 wide.
    if (x >= static_cast<unsigned>(std::max(0, width)) ||
        y >= static_cast<unsigned>(std::max(0, height))) {
        Error("RequestTraceRay: position off the image.");
        return false;
    }
    vqx_glowvex_rayselection record;
    for (int attempt = 0; attempt < kTraceAttempts; ++attempt) {
        if (m_pGlowvex->TraceSelectionRays(static_cast<int>(x), static_cast<int>(y), record)) {
            // The pointer moves on by the size of each block just copied: hit, illumination,
            // reflection, then the view ray's UV pair. These steps must follow the field order of
            // the record.
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
            std::memcpy(result.m_aHitBlock, bytes, sizeof(result.m_aHitBlock));
            bytes += sizeof(result.m_aHitBlock);
            std::memcpy(result.m_aIlluminationBlock, bytes, sizeof(result.m_aIlluminationBlock));
            bytes += sizeof(result.m_aIlluminationBlock);
            std::memcpy(result.m_aReflectionBlock, bytes, sizeof(result.m_aReflectionBlock));
            bytes += sizeof(result.m_aReflectionBlock);
            std::memcpy(result.m_afViewRayUV, bytes, sizeof(result.m_afViewRayUV));
            return true;
        }
        if (attempt + 1 < kTraceAttempts)
            QThread::msleep(kTraceRetryMs);
    }
    Error("RequestTraceRay: Repeatedly failed to get trace.");
    return false;
}

bool CRenditionController::RequestFrameAll()
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestFrameAll");
    return m_pGlowvex->setCameraFrameAll();
}

bool CRenditionController::RequestIsLoadingGeometry()
{
    if (!m_pGlowvex)
        return false;
    Verbose("RequestIsLoadingGeometry");
    return m_pGlowvex->isOpeningFile();
}

bool CRenditionController::RequestCreateAreaLight(int id)
{
    if (!m_pGlowvex)
        return false;
    Verbose("CreateAreaLight");
    m_pGlowvex->createLight(id);
    return true;
}

bool CRenditionController::RequestDeleteAreaLight(int id)
{
    if (!m_pGlowvex)
        return false;
    Verbose("DeleteAreaLight");
    m_pGlowvex->deleteLight(id);
    return true;
}

// Switches the light's enabled state, which the renderer keeps apart from the visibility set by
// RequestSetAreaLightVisibility.
bool CRenditionController::RequestAreaLightVisibility(int id, bool visible)
{
    if (!m_pGlowvex)
        return false;
    Verbose("AreaLightVisibility");
    m_pGlowvex->setLightEnabled(id, visible);
    return true;
}

// The two unnamed floats, the width and height, are not used; only the matrix reaches the
// renderer. Imath stores its matrices row by row, so the values can be passed without transposing.
bool CRenditionController::RequestSetAreaLightTransform(int id, const Imath::M44f& matrix, float,
                                                        float)
{
    if (!m_pGlowvex)
        return false;
    Verbose("SetAreaLightMatrix");
    return m_pGlowvex->setLightMatrix(id, matrix.getValue(), GlowvexObject::kLayoutRowMajor);
}

bool CRenditionController::RequestLiveAreaLightUpdate(int id, int width, int height,
                                                      const CCacheColour* pixels)
{
    if (!m_pGlowvex)
        return false;
    Verbose("SetAreaLightLiveUpdate");
    // The pixels are passed on without a check, so the array must hold width x height entries.
    return m_pGlowvex->setLightPixels(id, width, height,
                                      reinterpret_cast<const vqxColor*>(pixels));
}

bool CRenditionController::RequestSetAreaLightVisibility(int id, bool visible)
{
    if (!m_pGlowvex)
        return false;
    Verbose("SetAreaLightVisibility");
    return m_pGlowvex->setLightVisibility(id, visible);
}

bool CRenditionController::RequestSetAreaLightFalloff(int id, int falloff)
{
    if (!m_pGlowvex)
        return false;
    Verbose("SetAreaLightFalloff");
    return m_pGlowvex->setLightFalloff(id, falloff);
}

bool CRenditionController::RequestSetAreaLightIlluminationParameters(float global, float glancing)
{
    if (!m_pGlowvex)
        return false;
    Verbose("SetAreaLightIlluminationParameters");
    float currentGlobal = 0.0f;
    float currentGlancing = 0.0f;
    if (!m_pGlowvex->getLightsIllumination(currentGlobal, currentGlancing))
        return false;
    // The comparison is exact. Repeating the current pair returns true without calling the setter,
    // while the slightest difference in either value sends both.
    if (currentGlobal == global && currentGlancing == glancing)
        return true;
    return m_pGlowvex->setLightsIllumination(global, glancing);
}

void CRenditionController::slotOpenFileStatus(QString qstrFilename, bool bSuccess,
                                              unsigned int nUpVector)
{
    Verbose("OpenFileCallback");
    // The reason is stored before any callback runs, so a receiver of ModelLoaded can already ask
    // for it through RequestGetModelLoadError. A successful load clears the reason of an earlier
    // failure.
    m_strModelLoadError = !bSuccess && m_pGlowvex ? m_pGlowvex->openFileError() : QString();
    if (!bSuccess)
        Error(("Model load failed: " + m_strModelLoadError.toStdString()).c_str());
    // ModelLoaded is called for failures as well as successes; on a failure it follows the Error
    // message.
    if (m_pCallbacks)
        m_pCallbacks->ModelLoaded(qstrFilename.toStdString(), bSuccess,
                                  static_cast<eUpVector>(nUpVector));
}

void CRenditionController::slotRenderComplete()
{
    Verbose("slotRenderComplete");
    if (m_pCallbacks)
        m_pCallbacks->RenderComplete();
}
