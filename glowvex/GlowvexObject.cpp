/*
 * Takes the owner's requests, checks them and turns them into changes of one frame description
 * that the renderer holds. Setters test their arguments first and then pass a function to the
 * renderer's update; getters copy values out through read, and picking works on a snapshot. These
 * functions capture locals by reference and their results are used right after the call, so the
 * code relies on update and read running them before returning. Opening a model is the exception:
 * it runs on its own thread, which shares a small Load record with the object and ends by changing
 * the frame and raising OpenFileStatus. Init must set up the shared device before an object is
 * made, as the constructor asks it for the thread count.
 */
#include "GlowvexObject.h"

#include "GlowvexDevice.h"
#include "GlowvexMatrix.h"
#include "GlowvexModel.h"
#include "GlowvexRenderer.h"
#include "GlowvexTracer.h"

#include "core/ThreadStart.h"
#include "core/eCameraDetails.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Reads whose object has ended and that are still under way.
std::atomic<int> g_nAbandonedReads{0};

constexpr unsigned int kVersion = 0x00050004u;
constexpr int kMaxTraceDepth = 64;

// Screens out NaN as well as infinity. NaN compares false with everything, so a test such as
// aperture <= 0 would let it through to the frame.
bool allFinite(const float* values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

// The picture is never stretched: the camera's aspect is the image's.
void keepImageAspect(GlowvexFrame& frame)
{
    // A frame without a size yet keeps the aspect it has, which avoids a division by zero. A 1920
    // x 1080 image gives 1.7778.
    if (frame.width > 0 && frame.height > 0)
        frame.camera[CD_ASPECT] = static_cast<float>(frame.width) / static_cast<float>(frame.height);
}

// Map space to canvas directions (z up) for a scene with the given up axis.
const float kMapToCanvasYUp[9] = {0, -1, 0, 0, 0, 1, 1, 0, 0};
// For row vectors, each row is the canvas direction of one map axis: here map x goes to -y, map y
// to -z and map z to -x.
const float kMapToCanvasZUp[9] = {0, -1, 0, 0, 0, -1, -1, 0, 0};

} // namespace

bool GlowvexObject::Init(int threads)
{
    return GlowvexDevice::initialise(threads);
}

void GlowvexObject::Destroy()
{
    GlowvexDevice::release();
}

unsigned int GlowvexObject::getVersion()
{
    return kVersion;
}

GlowvexObject::GlowvexObject(int width, int height, QObject* parent)
    : QObject(parent),
      m_renderer(std::make_unique<GlowvexRenderer>(GlowvexDevice::threads(),
                                                   [this] { Q_EMIT Complete(); }))
{
    // The result is dropped: a size out of range leaves the frame at the size it was created with.
    requestResize(width, height);
}

GlowvexObject::~GlowvexObject()
{
    // Joinable means a load was started and not yet joined, whether or not it has finished. Taking
    // the mutex waits for a thread that is just telling its result, since it holds the mutex until
    // its last signal is out. So told is seen either false, with the object still untouched by the
    // result, or true, with nothing left to tell.
    if (m_loader.joinable()) {
        std::unique_lock<std::mutex> lock(m_load->mutex);
        if (!m_load->told) {
            // A read still under way is left to end on its own.
            m_load->abandoned = true;
            // Counted before the mutex is released: the read lowers the count under the same
            // mutex, so the decrement cannot come first.
            ++g_nAbandonedReads;
            lock.unlock();
            m_loader.detach();
        }
    }
    // Does nothing after a detach; otherwise it waits for the last steps of a thread that has
    // already told its result.
    joinLoader();
    // The renderer's callback raises Complete on this object, so the renderer goes while the other
    // members are still alive. It is declared first and would otherwise be destroyed last, after
    // them.
    m_renderer.reset();
}

bool GlowvexObject::AbandonedReadsRunning()
{
    return g_nAbandonedReads.load() != 0;
}

void GlowvexObject::joinLoader()
{
    // Joining a thread that was never started, or was detached, throws. The loader must not get
    // here itself, as a thread cannot join itself.
    if (m_loader.joinable())
        m_loader.join();
}

// Records the size the next map must have; the frame keeps its present map until pixels of that
// size arrive.
bool GlowvexObject::setDIDOProperties(int width, int height, int channels, int bits)
{
    if (channels != 4 || bits != 32 || width < 1 || height < 1 || width > kMaxMapSide ||
        height > kMaxMapSide)
        return false;
    m_mapWidth = width;
    m_mapHeight = height;
    return true;
}

void GlowvexObject::getDIDOProperties(int& width, int& height) const
{
    width = m_mapWidth;
    height = m_mapHeight;
}

bool GlowvexObject::setDIDOPixels(const float* pixels, size_t count, bool)
{
    // The count must match exactly: a 4 x 2 map takes 4 * 2 * 4 = 32 floats. Before a size has
    // been set both sides are 0, and even an empty map is refused.
    if (!pixels || m_mapWidth < 1 || m_mapHeight < 1 ||
        count != static_cast<size_t>(m_mapWidth) * static_cast<size_t>(m_mapHeight) * 4u)
        return false;
    // The environment is built before the update, so the change to the frame is just a pointer.
    return setDIDOEnvironment(
        std::make_shared<const GlowvexEnvironment>(pixels, m_mapWidth, m_mapHeight));
}

bool GlowvexObject::setDIDOEnvironment(std::shared_ptr<const GlowvexEnvironment> environment)
{
    if (!environment || environment->width() != m_mapWidth ||
        environment->height() != m_mapHeight)
        return false;
    m_renderer->update([&](GlowvexFrame& frame) { frame.environment = std::move(environment); });
    return true;
}

bool GlowvexObject::setEnvMatrix(const float* matrix, int layout)
{
    if (!matrix || layout != kLayoutRowMajor || !allFinite(matrix, 16))
        return false;
    // The inverse itself is not kept; it shows that the matrix can be inverted before the stored
    // one is overwritten, so a refused matrix leaves the old one in place.
    miMatrix inverse;
    if (!mi_matrix_invert(inverse, matrix))
        return false;
    std::memcpy(m_envMatrix, matrix, sizeof(m_envMatrix));
    updateEnvironmentAxes();
    return true;
}

// Depends on both the map matrix and the frame's up axis, so it must run after a change to either.
// With the identity matrix and Y up, toCanvas is the Y-up table itself, and map direction (0, 1,
// 0) becomes canvas (0, 0, 1).
void GlowvexObject::updateEnvironmentAxes()
{
    m_renderer->update([this](GlowvexFrame& frame) {
        const float* axes = frame.upVector == 2 ? kMapToCanvasZUp : kMapToCanvasYUp;
        // toCanvas = the map matrix's 3 x 3 part, then the map-to-canvas axes.
        miMatrix map = {m_envMatrix[0], m_envMatrix[1], m_envMatrix[2],  0,
                        m_envMatrix[4], m_envMatrix[5], m_envMatrix[6],  0,
                        m_envMatrix[8], m_envMatrix[9], m_envMatrix[10], 0,
                        0,              0,              0,               1};
        const miMatrix canvas = {axes[0], axes[1], axes[2], 0, axes[3], axes[4], axes[5], 0,
                                 axes[6], axes[7], axes[8], 0, 0,       0,       0,       1};
        miMatrix to;
        mi_matrix_prod(to, map, canvas);
        miMatrix from;
        // The 3 x 3 part can be singular even when the full matrix is not. Both directions then
        // keep their former values, so they stay inverses of one another.
        if (!mi_matrix_invert(from, to))
            return;
        // Picks the 3 x 3 part out of the 4 x 4: row 1, column 2 is entry 6 there and entry 5
        // here.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                frame.toCanvas[r * 3 + c] = to[r * 4 + c];
                frame.fromCanvas[r * 3 + c] = from[r * 4 + c];
            }
        }
    });
}

bool GlowvexObject::setShader(const vqx_glowvex_shader& shader, int layout)
{
    // Gathered so that one call tests them all; a float added to the shader belongs here too, and
    // the count of 11 below must follow.
    const float values[] = {shader.reflection[0], shader.reflection[1], shader.reflection[2],
                            shader.diffuse[0],    shader.diffuse[1],    shader.diffuse[2],
                            shader.roughness,     shader.facing,        shader.grazing,
                            shader.exponent,      shader.ior};
    if (layout != kLayoutRowMajor || !allFinite(values, 11))
        return false;
    m_renderer->update([&](GlowvexFrame& frame) {
        frame.reflection = Imath::V3f(shader.reflection[0], shader.reflection[1],
                                      shader.reflection[2]);
        frame.diffuse = Imath::V3f(shader.diffuse[0], shader.diffuse[1], shader.diffuse[2]);
        frame.fresnelStyle = shader.fresnelStyle;
        frame.facing = shader.facing;
        frame.grazing = shader.grazing;
        frame.exponent = shader.exponent;
        frame.ior = shader.ior;
        frame.roughness = shader.roughness;
    });
    return true;
}

// Changes the two colours and leaves the Fresnel values and roughness as setShader left them.
bool GlowvexObject::setShaderComponentCols(const vqxColor& diffuse, const vqxColor& reflection)
{
    const float values[] = {diffuse.r, diffuse.g, diffuse.b, reflection.r, reflection.g,
                            reflection.b};
    if (!allFinite(values, 6))
        return false;
    m_renderer->update([&](GlowvexFrame& frame) {
        frame.diffuse = Imath::V3f(diffuse.r, diffuse.g, diffuse.b);
        frame.reflection = Imath::V3f(reflection.r, reflection.g, reflection.b);
    });
    return true;
}

bool GlowvexObject::getCameraDetails(float* details, int layout) const
{
    if (!details || layout != kLayoutRowMajor)
        return false;
    // The film-back zoom goes into the lens: the same picture from the details alone.
    m_renderer->read([&](const GlowvexFrame& frame) {
        // The aperture stays as it is, and scaling the rest makes up for that. With aperture 36,
        // focal length 50 and zoom 2, the film seen is 36 / 2 = 18 wide at 50, the same view as 36
        // wide at 100.
        std::memcpy(details, frame.camera, sizeof(frame.camera));
        details[CD_FILM_BACK_X] *= frame.zoom;
        details[CD_FILM_BACK_Y] *= frame.zoom;
        details[CD_FOCAL_LENGTH] *= frame.zoom;
    });
    return true;
}

bool GlowvexObject::setCameraDetails(const float* details, int layout)
{
    // The aspect must be positive although it is normally replaced by the image's, because a frame
    // without a size keeps the one given.
    if (!details || layout != kLayoutRowMajor || !allFinite(details, CD_COUNT) ||
        details[CD_APERTURE] <= 0.0f || details[CD_FOCAL_LENGTH] <= 0.0f ||
        details[CD_ASPECT] <= 0.0f)
        return false;
    m_renderer->update([&](GlowvexFrame& frame) {
        std::memcpy(frame.camera, details, sizeof(frame.camera));
        frame.zoom = 1.0f;
        keepImageAspect(frame);
    });
    return true;
}

bool GlowvexObject::setCameraMatrix(const float* matrix, int layout)
{
    if (!matrix || layout != kLayoutRowMajor || !allFinite(matrix, 16))
        return false;
    m_renderer->update([&](GlowvexFrame& frame) {
        // The matrix is the first 16 camera values; the lens, film back and zoom after it are
        // kept.
        std::memcpy(frame.camera, matrix, 16 * sizeof(float));
    });
    return true;
}

bool GlowvexObject::setCameraFrameAll()
{
    bool framed = false;
    m_renderer->update([&](GlowvexFrame& frame) { framed = frame.frameModel(); });
    return framed;
}

void GlowvexObject::jumpToCameraInstance(int instance)
{
    m_renderer->update([&](GlowvexFrame& frame) {
        if (!frame.model || instance < 0 ||
            static_cast<size_t>(instance) >= frame.model->cameras().size())
            return;
        // Points into the frame's model, so it is used only inside this update, where the model
        // cannot be replaced.
        const float* details = frame.model->cameras()[static_cast<size_t>(instance)].details;
        // The image keeps its own aspect; the scene's lens is seen as it is, unzoomed.
        std::memcpy(frame.camera, details, 20 * sizeof(float));
        frame.zoom = 1.0f;
    });
}

// A name's position in the list is the index jumpToCameraInstance takes. Without a model the list
// is empty and the count 0.
void GlowvexObject::getAllFixedCameraInstances(QStringList& names, int& count) const
{
    names.clear();
    m_renderer->read([&](const GlowvexFrame& frame) {
        if (!frame.model)
            return;
        for (const GlowvexModelCamera& camera : frame.model->cameras())
            names.append(QString::fromStdString(camera.name));
    });
    count = names.size();
}

void GlowvexObject::AlterProjectionOffset(int dx, int dy)
{
    // The picture moves dx pixels left and dy pixels down: the film by as much of its width
    // and height as those pixels are of the image's.
    m_renderer->update([&](GlowvexFrame& frame) {
        if (frame.width < 1 || frame.height < 1)
            return;
        // The film height is its width divided by the aspect, so an aspect of zero or less is
        // taken as 1 to keep the division valid.
        const float aspect = frame.camera[CD_ASPECT] > 0.0f ? frame.camera[CD_ASPECT] : 1.0f;
        // Zoom narrows the film seen, so a pixel covers less of it and the pan follows the picture
        // at any zoom. With aperture 36, zoom 2 and an image 1000 wide, the film is 18 wide and dx
        // = 10 moves it 10 * 18 / 1000 = 0.18.
        const float filmWidth = frame.camera[CD_APERTURE] / frame.zoom;
        frame.camera[CD_FILM_BACK_X] +=
            static_cast<float>(dx) * filmWidth / static_cast<float>(frame.width);
        frame.camera[CD_FILM_BACK_Y] +=
            static_cast<float>(dy) * filmWidth / (aspect * static_cast<float>(frame.height));
    });
}

void GlowvexObject::ScaleProjectionOffset(float factor)
{
    if (!std::isfinite(factor) || factor <= 0.0f)
        return;
    m_renderer->update([&](GlowvexFrame& frame) {
        // Factors multiply up, but a step cut off by the limit is lost: zoom 80 times 2 is held at
        // 100, and a factor of 0.5 then gives 50, not 80. The lower limit also keeps the pan's
        // division by zoom valid.
        frame.zoom = std::clamp(frame.zoom * factor, 0.01f, 100.0f);
    });
}

// True means the request was taken, not that the file opened: even a thread that cannot be started
// is reported through OpenFileStatus. False means an empty name or a load still under way, and no
// signal follows.
bool GlowvexObject::requestOpenFile(const QString& file)
{
    if (file.isEmpty() || m_renderer->isLoading())
        return false;
    // The previous thread clears the loading state before it raises its signal, so it may still be
    // finishing here. It must be joined before its handle is used again.
    joinLoader();
    // Set before the thread exists; a quick load could otherwise clear it first and leave the
    // object loading for good.
    m_renderer->setLoading(true);
    // A fresh record for each load starts at 0 percent with both flags clear. The thread holds its
    // own reference, so the record outlives the object if the read is abandoned.
    const std::shared_ptr<Load> load = std::make_shared<Load>();
    m_load = load;
    const std::string path = file.toStdString();
    // The read holds the device, which the renderer's end may release meanwhile.
    const RTCDevice device = GlowvexDevice::device();
    if (device)
        rtcRetainDevice(device);
    std::string refused;
    // The object may be gone while the file is read, so the thread must not use this until it
    // holds the mutex and has found the load not abandoned. Until then it works on its own copies.
    const bool started = StartThread(m_loader, [this, load, device, file, path] {
        std::string error;
        std::unique_ptr<GlowvexModel> loaded;
        // An exception that left the thread's function would end the process, so running out of
        // memory becomes an ordinary failed load.
        try {
            loaded = GlowvexModel::load(device, path, &load->percentage, error);
        } catch (const std::bad_alloc&) {
            error = "Not enough memory to load " + path;
        }
        // Held to the end of the function, signal included, which keeps the object from ending
        // halfway through. A slot run directly on this thread must therefore not delete the
        // object, as its destructor takes the same mutex.
        const std::lock_guard<std::mutex> lock(load->mutex);
        load->told = true;
        // An abandoned read's model goes before the device it was made on.
        if (load->abandoned)
            loaded.reset();
        if (device)
            rtcReleaseDevice(device);
        if (load->abandoned) {
            // Comes last, so once the count is back to 0 the model and the device reference have
            // been given up.
            --g_nAbandonedReads;
            return;
        }
        unsigned int up = 0;
        const bool success = loaded != nullptr;
        if (success) {
            // Read before release() below empties the pointer.
            up = loaded->upAxis();
            std::shared_ptr<const GlowvexModel> model(loaded.release());
            // Model and framing go in as one change, so no picture shows the new model through the
            // old camera position.
            m_renderer->update([&](GlowvexFrame& frame) {
                frame.model = model;
                frame.frameModel();
            });
        }
        {
            // The error is stored before loading is cleared and the signal raised, so whoever
            // learns of the end by either way reads this load's reason.
            const std::lock_guard<std::mutex> lock(m_errorMutex);
            m_openFileError = success ? QString() : QString::fromStdString(error);
        }
        m_renderer->setLoading(false);
        Q_EMIT OpenFileStatus(file, success, up);
    }, refused);
    if (!started) {
        // The function never ran, so its release of the device is done here.
        if (device)
            rtcReleaseDevice(device);
        // Ends like a file that does not load, once the caller has taken the request.
        {
            const std::lock_guard<std::mutex> lock(m_errorMutex);
            m_openFileError = QString::fromStdString("Cannot load " + path + ": " + refused);
        }
        m_renderer->setLoading(false);
        // Queued, so the signal comes from the event loop after this call has returned true. It is
        // dropped if the object is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, file] { Q_EMIT OpenFileStatus(file, false, 0); }, Qt::QueuedConnection);
    }
    return true;
}

bool GlowvexObject::isOpeningFile() const
{
    return m_renderer->isLoading();
}

QString GlowvexObject::openFileError() const
{
    // The loader writes the text from its own thread, so the copy is made under the mutex.
    const std::lock_guard<std::mutex> lock(m_errorMutex);
    return m_openFileError;
}

float GlowvexObject::getLoadPercentage() const
{
    // Belongs to the latest request and keeps its last value after the load ends; before the first
    // request it is 0.
    return m_load->percentage;
}

// Without a model the range is left untouched and the result is false.
bool GlowvexObject::getTimeRange(double* range, int count) const
{
    if (!range || count != 2)
        return false;
    bool found = false;
    m_renderer->read([&](const GlowvexFrame& frame) {
        if (!frame.model)
            return;
        range[0] = frame.model->timeStart();
        range[1] = frame.model->timeEnd();
        found = true;
    });
    return found;
}

void GlowvexObject::setTimeValue(double, int)
{
}

void GlowvexObject::setUpVector(int up)
{
    // Any value but 2 means Y up, including the 0 that OpenFileStatus gives when the file names no
    // axis.
    m_renderer->update([&](GlowvexFrame& frame) { frame.upVector = up == 2 ? 2 : 1; });
    // Must follow the change above, since it picks its axes by the frame's up axis.
    updateEnvironmentAxes();
}

int GlowvexObject::getUpVector() const
{
    int up = 1;
    m_renderer->read([&](const GlowvexFrame& frame) { up = frame.upVector; });
    return up;
}

void GlowvexObject::setShowFloor(bool visible, int, float visibility)
{
    // The clamp below would pass NaN through unchanged, so it is refused here.
    if (!std::isfinite(visibility))
        return;
    m_renderer->update([&](GlowvexFrame& frame) {
        frame.floorVisible = visible;
        frame.floorVisibility = std::clamp(visibility, 0.0f, 1.0f);
    });
}

void GlowvexObject::setShowEnvironment(bool show, bool, const QColor& colour)
{
    m_renderer->update([&](GlowvexFrame& frame) {
        frame.solidBackground = !show;
        frame.solidColour = Imath::V3f(static_cast<float>(colour.redF()),
                                       static_cast<float>(colour.greenF()),
                                       static_cast<float>(colour.blueF()));
    });
}

bool GlowvexObject::openBackgroundFile(const QString& file, QString& error)
{
    error.clear();
    // Stays null for an empty name, and that null is what removes the backplate below.
    std::shared_ptr<const GlowvexImage> image;
    if (!file.isEmpty()) {
        std::string reason;
        // Loaded before the frame is touched, so a failure returns with the old backplate still in
        // place.
        std::unique_ptr<GlowvexImage> loaded = GlowvexImage::load(file.toStdString(), reason);
        if (!loaded) {
            error = QString::fromStdString(reason);
            return false;
        }
        image = std::move(loaded);
    }
    m_renderer->update([&](GlowvexFrame& frame) { frame.backplate = image; });
    return true;
}

bool GlowvexObject::setTraceOptions(int reflection, int refraction, int shadow)
{
    if (reflection < 0 || reflection > kMaxTraceDepth || refraction < 0 ||
        refraction > kMaxTraceDepth || shadow < 0 || shadow > kMaxTraceDepth)
        return false;
    m_renderer->update([&](GlowvexFrame& frame) { frame.reflectionDepth = reflection; });
    return true;
}

bool GlowvexObject::getTraceOptions(int& reflection, int& refraction, int& shadow) const
{
    m_renderer->read([&](const GlowvexFrame& frame) {
        // One depth answers for all three: after setTraceOptions(4, 8, 2) each reads 4.
        reflection = refraction = shadow = frame.reflectionDepth;
    });
    return true;
}

void GlowvexObject::setMaxPasses(unsigned int passes)
{
    m_renderer->setMaxPasses(passes);
}

bool GlowvexObject::requestResize(int width, int height)
{
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
        return false;
    // Size and aspect change together, so no frame pairs a new size with the old aspect.
    m_renderer->update([&](GlowvexFrame& frame) {
        frame.width = width;
        frame.height = height;
        keepImageAspect(frame);
    });
    return true;
}

void GlowvexObject::requestSize(int& width, int& height) const
{
    m_renderer->read([&](const GlowvexFrame& frame) {
        width = frame.width;
        height = frame.height;
    });
}

const float* GlowvexObject::getPixels32Bit(int& width, int& height, int* pass,
                                           unsigned int* counter)
{
    return m_renderer->image(width, height, pass, counter);
}

unsigned int GlowvexObject::getStatus() const
{
    return m_renderer->status();
}

void GlowvexObject::setSamplePaused(bool paused)
{
    m_renderer->setPaused(paused);
}

void GlowvexObject::stopRendering()
{
    m_renderer->setRunning(false);
}

void GlowvexObject::startRendering()
{
    m_renderer->setRunning(true);
}

bool GlowvexObject::TraceSelectionRays(int x, int y, vqx_glowvex_rayselection& result) const
{
    // A negative y is refused before the flip below, where a very large negative value would
    // overflow the subtraction.
    if (m_renderer->isLoading() || y < 0)
        return false;
    // Tracing works on a copy, which also keeps the shared model and lights alive if they are
    // replaced meanwhile. With a height of 100, y = 0 becomes row 99.
    const GlowvexFrame frame = m_renderer->snapshot();
    // Rows count from the bottom, as in the published image.
    return GlowvexTracer(frame).select(x, frame.height - 1 - y, result);
}

void GlowvexObject::createLight(int id)
{
    m_renderer->update([&](GlowvexFrame& frame) {
        // An id already in use keeps its light with all its settings.
        if (frame.lights.find(id) == frame.lights.end())
            frame.lights[id] = std::make_shared<const GlowvexAreaLight>();
    });
}

void GlowvexObject::deleteLight(int id)
{
    // An unknown id changes nothing. Snapshots hold their own references, so a light still being
    // rendered lives on until they go.
    m_renderer->update([&](GlowvexFrame& frame) { frame.lights.erase(id); });
}

namespace {

// Replaces the light by a changed copy, so snapshots in flight keep the old one.
template <typename Change>
bool changeLight(GlowvexRenderer& renderer, int id, Change change)
{
    bool found = false;
    renderer.update([&](GlowvexFrame& frame) {
        const auto it = frame.lights.find(id);
        if (it == frame.lights.end())
            return;
        auto light = std::make_shared<GlowvexAreaLight>(*it->second);
        // The copy is changed before it enters the map, so a change that throws leaves the old
        // light in place.
        change(*light);
        it->second = std::move(light);
        found = true;
    });
    // False means no light has this id, which the setters below pass on where they return a
    // result.
    return found;
}

} // namespace

void GlowvexObject::setLightEnabled(int id, bool enabled)
{
    changeLight(*m_renderer, id, [&](GlowvexAreaLight& light) { light.enabled = enabled; });
}

bool GlowvexObject::setLightMatrix(int id, const float* matrix, int layout)
{
    if (!matrix || layout != kLayoutRowMajor || !allFinite(matrix, 16))
        return false;
    return changeLight(*m_renderer, id, [&](GlowvexAreaLight& light) { light.setMatrix(matrix); });
}

// The number of colours is not passed, so the caller must supply width * height of them: a 4 x 2
// light reads 8.
bool GlowvexObject::setLightPixels(int id, int width, int height, const vqxColor* pixels)
{
    if (!pixels || width < 1 || height < 1 || width > kMaxLightSide || height > kMaxLightSide)
        return false;
    return changeLight(*m_renderer, id, [&](GlowvexAreaLight& light) {
        // Hands the colours over as plain floats from the first r on, which relies on vqxColor
        // holding nothing but its float channels, without padding.
        light.setPixels(&pixels[0].r, width, height);
    });
}

bool GlowvexObject::setLightVisibility(int id, bool visible)
{
    return changeLight(*m_renderer, id, [&](GlowvexAreaLight& light) { light.visible = visible; });
}

bool GlowvexObject::setLightFalloff(int id, int falloff)
{
    if (falloff < 0 || falloff > 2)
        return false;
    return changeLight(*m_renderer, id, [&](GlowvexAreaLight& light) { light.falloff = falloff; });
}

bool GlowvexObject::getLightsIllumination(float& global, float& glancing) const
{
    m_renderer->read([&](const GlowvexFrame& frame) {
        global = frame.lightsGlobal;
        glancing = frame.lightsGlancing;
    });
    return true;
}

bool GlowvexObject::setLightsIllumination(float global, float glancing)
{
    // A negative global value is refused, while a glancing value out of range is accepted and
    // clamped: 1.5 is stored as 1.
    if (!std::isfinite(global) || !std::isfinite(glancing) || global < 0.0f)
        return false;
    m_renderer->update([&](GlowvexFrame& frame) {
        frame.lightsGlobal = global;
        frame.lightsGlancing = std::clamp(glancing, 0.0f, 1.0f);
    });
    return true;
}
