// Real-time renderer throughput: shaded passes per second at 640 x 360 on a 100,000-triangle
// model under one map, and Embree's bare primary-ray rate on the same scene and camera, one ray
// at a time and as coherent streams, by wall clock and per CPU second, and one ray at a time at
// the renderer's lower priority. Then the scene a user sees at start (the default model and
// floor under the default gradient background, the project's default camera and shader) at
// 640 x 360: the time its image takes to reach the default 80 passes, and the noise left then
// on a flat patch of the floor, in display steps (sRGB, 0 to 255). The same scene with one small
// bright bulb added to the map: the noise left at 80 passes against a 4096-pass reference on a
// patch of the floor and one of the sphere, and the pass rate. Last, the reflectance of a mirror
// sphere facing the camera under the default Fresnel curve.
// Usage: bench_glowvex [seconds per measurement, default 3] [render threads of the start scenes,
// default all]
#include "core/CWorkerPool.h"
#include "core/ThreadPriority.h"
#include "glowvex/GlowvexDevice.h"
#include "glowvex/GlowvexFrame.h"
#include "glowvex/GlowvexMatrix.h"
#include "glowvex/GlowvexObject.h"
#include "glowvex/GlowvexRenderer.h"

#include "ProjectFakes.h"
#include "RenderJobFakes.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/CLightCore.h"

#include <QCoreApplication>
#include <QTemporaryDir>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <time.h>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 360;
constexpr double kPi = 3.14159265358979323846;
constexpr int kRounds = 6;
// The render view's default pass limit, and the floor patch whose noise is measured then.
constexpr int kSettledPasses = 80;
constexpr int kPatchLeft = 40, kPatchTop = 300, kPatchWidth = 32, kPatchHeight = 16;
// The small bright bulb: the Round Light preset at a tenth of its size and at the "Brightness"
// 2000 (a multiplier of 20), high above the model; the patches it is measured on.
constexpr float kBulbScale = 0.02f;
constexpr float kBulbLongitude = 3.14159265f;
constexpr float kBulbLatitude = 0.9f;
constexpr float kBulbBrightness = 2000.0f;
constexpr int kFloorLeft = 40, kFloorTop = 300;
constexpr int kSphereLeft = 282, kSphereTop = 192;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A bumpy torus of 2 x 250 x 200 = 100,000 triangles, as OBJ text.
std::string torusObj()
{
    constexpr int kAround = 250, kAcross = 200;
    std::string text;
    text.reserve(8 << 20);
    char line[128];
    for (int i = 0; i < kAround; ++i) {
        for (int j = 0; j < kAcross; ++j) {
            const double a = 2 * kPi * i / kAround, b = 2 * kPi * j / kAcross;
            const double r = 0.35 + 0.02 * std::sin(7 * a) * std::cos(5 * b);
            const double x = (1 + r * std::cos(b)) * std::cos(a);
            const double z = (1 + r * std::cos(b)) * std::sin(a);
            const double y = r * std::sin(b);
            std::snprintf(line, sizeof(line), "v %.6f %.6f %.6f\n", x, y, z);
            text += line;
        }
    }
    for (int i = 0; i < kAround; ++i) {
        for (int j = 0; j < kAcross; ++j) {
            const int a = i * kAcross + j + 1;
            const int b = ((i + 1) % kAround) * kAcross + j + 1;
            const int c = ((i + 1) % kAround) * kAcross + (j + 1) % kAcross + 1;
            const int d = i * kAcross + (j + 1) % kAcross + 1;
            std::snprintf(line, sizeof(line), "f %d %d %d\nf %d %d %d\n", a, b, c, a, c, d);
            text += line;
        }
    }
    return text;
}

std::vector<float> skyMap(int width, int height)
{
    std::vector<float> pixels(static_cast<size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            float* p = &pixels[(static_cast<size_t>(row) * width + column) * 4];
            const bool sun = std::abs(column - width / 3) < 4 && std::abs(row - height / 4) < 4;
            const float sky = row < height / 2 ? 0.6f + 0.4f * row / height : 0.15f;
            p[0] = sun ? 2000.0f : sky * 0.8f;
            p[1] = sun ? 1900.0f : sky * 0.9f;
            p[2] = sun ? 1700.0f : sky;
            p[3] = 1.0f;
        }
    }
    return pixels;
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

struct Shaded
{
    long long passes;
    double seconds;
    double cpuSeconds;
};

// Waits for the renderer to publish its next pass; returns the pass count.
int nextPass(GlowvexObject& object, int pass)
{
    int width = 0, height = 0, now = pass;
    while (now == pass) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        object.getPixels32Bit(width, height, &now, nullptr);
    }
    return now;
}

// Whole passes the renderer adds in about the given time, from one published pass to another so
// that the pass in flight when the round starts or stops is not counted against it; the process
// CPU time meanwhile is the renderer's (this thread sleeps).
Shaded shadedPasses(GlowvexObject& object, double seconds)
{
    int width = 0, height = 0, pass = 0;
    object.startRendering();
    object.getPixels32Bit(width, height, &pass, nullptr);
    const int startPass = nextPass(object, pass);
    const auto start = Clock::now();
    const double cpuStart = processCpuSeconds();
    pass = startPass;
    while (secondsSince(start) < seconds)
        pass = nextPass(object, pass);
    const Shaded shaded{pass - startPass, secondsSince(start), processCpuSeconds() - cpuStart};
    object.stopRendering();
    return shaded;
}

// Casts one bare primary ray through the centre of every pixel, rows split among the threads as
// the renderer splits them, one at a time or each row as one coherent stream; returns the rays
// that hit the model.
long long primaryRays(const GlowvexFrame& frame, RTCScene scene, CWorkerPool& pool, bool streams)
{
    std::atomic<long long> hits{0};
    auto rows = [&](size_t item) {
        long long local = 0;
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        std::vector<RTCRayHit> row(static_cast<size_t>(frame.width));
        if (streams)
            context.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
        const int first = static_cast<int>(item) * 2;
        for (int y = first; y != std::min(first + 2, frame.height); ++y) {
            for (int x = 0; x < frame.width; ++x) {
                Imath::V3f origin, direction;
                frame.cameraRay(x + 0.5f, y + 0.5f, origin, direction);
                row[x] = GlowvexModel::ray(origin, direction);
                if (!streams)
                    rtcIntersect1(scene, &context, &row[x]);
            }
            if (streams)
                rtcIntersect1M(scene, &context, row.data(), frame.width, sizeof(RTCRayHit));
            for (const RTCRayHit& rh : row)
                local += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
        }
        hits += local;
    };
    pool.Run((static_cast<size_t>(frame.height) + 1) / 2, rows);
    return hits;
}

struct Bare
{
    long long rays = 0;
    long long hits = 0;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
};

// Adds whole passes of bare primary rays for about the given time.
void bareRays(CWorkerPool& pool, const GlowvexFrame& frame, RTCScene scene, bool streams,
              double seconds, Bare& bare)
{
    const auto start = Clock::now();
    const double cpuStart = processCpuSeconds();
    while (secondsSince(start) < seconds) {
        bare.hits += primaryRays(frame, scene, pool, streams);
        bare.rays += static_cast<long long>(frame.width) * frame.height;
    }
    bare.seconds += secondsSince(start);
    bare.cpuSeconds += processCpuSeconds() - cpuStart;
}

// Opens a model and waits for the load; false when it fails.
bool loadModel(GlowvexObject& object, const std::string& path)
{
    std::atomic<int> loaded{-1};
    const QMetaObject::Connection connection =
        QObject::connect(&object, &GlowvexObject::OpenFileStatus,
                         [&](QString, bool ok, unsigned) { loaded = ok ? 1 : 0; });
    object.requestOpenFile(QString::fromStdString(path));
    while (loaded < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QObject::disconnect(connection);
    return loaded == 1;
}

// A shipped preset's light, changed by change and rendered alone (RGBA, top row first); empty
// when it fails.
template <typename Change>
std::vector<float> renderPreset(const char* preset, int width, int height, Change change)
{
    CLightCore::InitialiseTextureSystem();
    std::vector<float> pixels;
    {
        CTestProject test;
        std::unique_ptr<CLightNodeBase> node(test.m_Project.CreateHoldingNodeFromPreset(preset));
        if (node && node->GetNodeType() == eLNT_SuperLight) {
            change(static_cast<CLNSuperLight&>(*node));
            CProductionRenderParameters production;
            CFakeRenderJob job(JT_PRODUCTION_RENDER, *node, static_cast<unsigned>(width),
                               static_cast<unsigned>(height));
            job.m_pParameters = &production;
            if (job.Render(static_cast<unsigned>(height) / 8)) {
                pixels.resize(static_cast<size_t>(width) * height * 4);
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        const CCacheColour& c = job.At(static_cast<unsigned>(x),
                                                       static_cast<unsigned>(y));
                        float* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                        p[0] = c.r;
                        p[1] = c.g;
                        p[2] = c.b;
                        p[3] = c.a;
                    }
                }
            }
        }
    }
    CLightCore::ShutdownTextureSystem();
    return pixels;
}

// The map a user sees at start: the shipped default gradient background at half its value, as
// the studio creates it, rendered alone (RGBA, top row first).
std::vector<float> defaultMap(int width, int height)
{
    std::vector<float> pixels = renderPreset(":/res/presets/DefaultBackgroundGradient.xml", width,
                                             height, [](CLNSuperLight& light) {
                                                 light.m_RenderableNodeData.m_fValueMultiplier =
                                                     0.5f;
                                             });
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 1.0f;
    return pixels;
}

// Sets up the scene a user sees at start, as the studio's render controller sends it: the
// default model, Z up, the floor fully shown, the map behind the model, the project's default
// shader, trace depth and camera.
bool setUpStartScene(GlowvexObject& object, const std::vector<float>& map, int mapWidth,
                     int mapHeight)
{
    if (!loadModel(object, GLOWVEX_DEFAULT_MODEL))
        return false;
    vqx_glowvex_shader shader{};
    for (int i = 0; i < 3; ++i) {
        shader.reflection[i] = 0.5f;
        shader.diffuse[i] = 0.5f;
    }
    shader.reflection[3] = shader.diffuse[3] = 1.0f;
    shader.reflectionOn = shader.diffuseOn = 1;
    shader.facing = 0.2f;
    shader.grazing = 1.0f;
    shader.exponent = 5.0f;
    shader.ior = 2.0f;
    shader.fresnelStyle = 1;
    shader.diffuseScale = shader.reflectionScale = 1.0f;
    const float environment[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    const float camera[16] = {0.999993801f,    0.00349065219f, 1.68802161e-09f, 0.0f,
                              -0.000537895074f, 0.154095024f,  0.988055706f,    0.0f,
                              0.00344895665f,  -0.988049686f,  0.154095888f,    0.0f,
                              0.891048849f,    -45.0049553f,   10.3447247f,     1.0f};
    object.setUpVector(2);
    object.setShowFloor(true, 1, 1.0f);
    object.setShowEnvironment(true, false, QColor(0x90, 0x90, 0x90));
    object.setTraceOptions(2, 0, 0);
    return object.setShader(shader, GlowvexObject::kLayoutRowMajor) &&
           object.setShaderComponentCols(vqxColor(0.5f, 0.5f, 0.5f, 0),
                                         vqxColor(0.5f, 0.5f, 0.5f, 0)) &&
           object.setEnvMatrix(environment, GlowvexObject::kLayoutRowMajor) &&
           object.setCameraMatrix(camera, GlowvexObject::kLayoutRowMajor) &&
           object.setDIDOProperties(mapWidth, mapHeight, 4, 32) &&
           object.setDIDOPixels(map.data(), map.size(), true);
}

// A linear value as a display step: the sRGB curve, 0 to 255.
double displayStep(float linear)
{
    const double v = std::clamp(static_cast<double>(linear), 0.0, 1.0);
    return 255.0 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055);
}

// Renders passes of the object's image from the start and returns the seconds they took.
double renderPasses(GlowvexObject& object, int passes)
{
    object.setMaxPasses(static_cast<unsigned>(passes));
    std::atomic<bool> complete{false};
    const QMetaObject::Connection connection =
        QObject::connect(&object, &GlowvexObject::Complete, [&] { complete = true; });
    const auto start = Clock::now();
    object.startRendering();
    while (!complete)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double seconds = secondsSince(start);
    object.stopRendering();
    QObject::disconnect(connection);
    return seconds;
}

// The green channel of the object's image as display steps, rows from the top; empty unless it
// holds that many passes.
std::vector<double> displayImage(GlowvexObject& object, int passes)
{
    int width = 0, height = 0, pass = 0;
    const float* pixels = object.getPixels32Bit(width, height, &pass, nullptr);
    if (!pixels || pass != passes)
        return {};
    std::vector<double> steps(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const float* row = pixels + static_cast<size_t>(height - 1 - y) * width * 4;
        for (int x = 0; x < width; ++x)
            steps[static_cast<size_t>(y) * width + x] = displayStep(row[x * 4 + 1]);
    }
    return steps;
}

// A window of the start scene's image: its own pixels are those of the full image from (left,
// top) on, by a film-back shift and zoom of the same camera.
struct Window
{
    const char* name;
    int left;
    int top;
};
constexpr int kWindowWidth = 48, kWindowHeight = 27; // the image's aspect

// The window's pixels after passes, as display steps; empty when it fails.
std::vector<double> renderWindow(const std::vector<float>& map, int mapWidth, int mapHeight,
                                 const Window& window, int passes)
{
    GlowvexObject object(kWindowWidth, kWindowHeight);
    if (!setUpStartScene(object, map, mapWidth, mapHeight))
        return {};
    float details[21];
    object.getCameraDetails(details, GlowvexObject::kLayoutRowMajor);
    // The film's offset in millimetres: the window's centre as a fraction of the film.
    const float filmWidth = details[CD_APERTURE];
    const float filmHeight = filmWidth / details[CD_ASPECT];
    details[CD_FILM_BACK_X] += ((window.left + kWindowWidth * 0.5f) / kWidth - 0.5f) * filmWidth;
    details[CD_FILM_BACK_Y] += (0.5f - (window.top + kWindowHeight * 0.5f) / kHeight) * filmHeight;
    object.setCameraDetails(details, GlowvexObject::kLayoutRowMajor);
    object.ScaleProjectionOffset(static_cast<float>(kWidth) / kWindowWidth);
    renderPasses(object, passes);
    return displayImage(object, passes);
}

// A sphere of radius 1 about the origin with its normals, as OBJ text.
std::string sphereObj()
{
    constexpr int kAround = 128, kAcross = 64;
    std::string text;
    char line[160];
    for (int j = 0; j <= kAcross; ++j) {
        for (int i = 0; i < kAround; ++i) {
            const double a = 2 * kPi * i / kAround, b = kPi * j / kAcross;
            const double x = std::sin(b) * std::cos(a), y = std::sin(b) * std::sin(a);
            const double z = std::cos(b);
            std::snprintf(line, sizeof(line), "v %.6f %.6f %.6f\nvn %.6f %.6f %.6f\n", x, y, z,
                          x, y, z);
            text += line;
        }
    }
    for (int j = 0; j < kAcross; ++j) {
        for (int i = 0; i < kAround; ++i) {
            const int a = j * kAround + i + 1, b = j * kAround + (i + 1) % kAround + 1;
            const int c = a + kAround, d = b + kAround;
            std::snprintf(line, sizeof(line), "f %d//%d %d//%d %d//%d\nf %d//%d %d//%d %d//%d\n",
                          a, a, c, c, d, d, a, a, d, d, b, b);
            text += line;
        }
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 3.0;
    const unsigned renderThreads = argc > 2 ? static_cast<unsigned>(std::max(0, std::atoi(argv[2])))
                                            : 0u;
    GlowvexObject::Init(0);

    QTemporaryDir folder;
    const std::string path = folder.filePath("torus.obj").toStdString();
    std::ofstream(path) << torusObj();

    {
        GlowvexObject object(kWidth, kHeight);
        const auto loadStart = Clock::now();
        if (!loadModel(object, path)) {
            std::fprintf(stderr, "model failed to load\n");
            return 1;
        }
        std::printf("model: 100000 triangles, loaded in %.2f s\n", secondsSince(loadStart));

        const std::vector<float> map = skyMap(1024, 512);
        object.setDIDOProperties(1024, 512, 4, 32);
        object.setDIDOPixels(map.data(), map.size(), true);
        object.setShaderComponentCols(vqxColor(0.6f, 0.6f, 0.6f, 0), vqxColor(0.4f, 0.4f, 0.4f, 0));
        // Look down on the torus at 35 degrees, framed.
        float details[21];
        object.getCameraDetails(details, 2);
        mi_matrix_rotate(details, -0.61f, 0.0f, 0.0f);
        object.setCameraDetails(details, 2);
        object.setCameraFrameAll();
        object.setMaxPasses(1000000);

        // The two measurements alternate in rounds, so a change of the machine's load falls on
        // both alike. Both use every thread: the renderer's own threads and as many of a pool.
        object.getCameraDetails(details, 2);
        std::string error;
        auto model = GlowvexModel::load(GlowvexDevice::device(), path, nullptr, error);
        GlowvexFrame frame;
        frame.width = kWidth;
        frame.height = kHeight;
        std::copy(details, details + 21, frame.camera);
        const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
        CWorkerPool pool(threads - 1);
        CWorkerPool givingWay(threads - 1, &LowerThreadPriority);
        const double round = seconds / kRounds;
        double shadedSeconds = 0.0, shadedCpu = 0.0;
        long long passes = 0;
        Bare single, streamed, gaveWay;
        for (int r = 0; r < kRounds; ++r) {
            const Shaded shaded = shadedPasses(object, round);
            passes += shaded.passes;
            shadedSeconds += shaded.seconds;
            shadedCpu += shaded.cpuSeconds;
            bareRays(pool, frame, model->scene(), false, round, single);
            bareRays(pool, frame, model->scene(), true, round / 2, streamed);
            std::thread([&] {
                LowerThreadPriority();
                bareRays(givingWay, frame, model->scene(), false, round / 2, gaveWay);
            }).join();
        }
        const double passesPerSecond = passes / shadedSeconds;
        // Every pass counted is a later pass of its image, of kSamplesPerPass samples a pixel.
        constexpr double kSamples = GlowvexRenderer::kSamplesPerPass;
        const double samplesPerSecond = passesPerSecond * kWidth * kHeight * kSamples;
        const double raysPerSecond = single.rays / single.seconds;
        std::printf("shaded: %.1f passes/s at %dx%d (%d threads), %.2f M samples/s\n",
                    passesPerSecond, kWidth, kHeight, static_cast<int>(threads),
                    samplesPerSecond / 1e6);
        std::printf("bare: %.2f M primary rays/s (rtcIntersect1, %.0f%% hit the model)\n",
                    raysPerSecond / 1e6, 100.0 * single.hits / single.rays);
        std::printf("shaded samples per bare primary ray: %.2f (goal at least 0.5); "
                    "interactive goal 10 passes/s: %s\n",
                    samplesPerSecond / raysPerSecond, passesPerSecond >= 10 ? "met" : "not met");
        // Per CPU second of every thread: the renderer's threads run at a lower priority, which
        // a busy machine punishes in the wall-clock figure.
        const double samplesPerCpu = passes * double(kWidth) * kHeight * kSamples / shadedCpu;
        const double raysPerCpu = single.rays / single.cpuSeconds;
        std::printf("per CPU second: %.2f M shaded samples, %.2f M bare primary rays; shaded "
                    "samples per bare primary ray %.2f\n",
                    samplesPerCpu / 1e6, raysPerCpu / 1e6, samplesPerCpu / raysPerCpu);
        // The renderer casts its camera rays as coherent streams: the floor of that kind.
        const double streamedPerCpu = streamed.rays / streamed.cpuSeconds;
        std::printf("bare as one coherent stream per row (rtcIntersect1M): %.2f M primary rays/s, "
                    "%.2f M per CPU second; shaded samples per streamed ray %.2f, per CPU "
                    "second %.2f\n",
                    streamed.rays / streamed.seconds / 1e6, streamedPerCpu / 1e6,
                    samplesPerSecond / (streamed.rays / streamed.seconds),
                    samplesPerCpu / streamedPerCpu);
        const double gaveWayPerSecond = gaveWay.rays / gaveWay.seconds;
        std::printf("bare one at a time at the renderer's priority (ten nice steps down): %.2f M "
                    "primary rays/s; shaded samples per bare primary ray %.2f\n",
                    gaveWayPerSecond / 1e6, samplesPerSecond / gaveWayPerSecond);
    }
    // The start scenes on the render threads asked for.
    GlowvexObject::Init(static_cast<int>(renderThreads));
    const unsigned threads =
        renderThreads > 0 ? renderThreads : std::max(1u, std::thread::hardware_concurrency());
    {
        constexpr int kMapWidth = 1024, kMapHeight = 512;
        const std::vector<float> map = defaultMap(kMapWidth, kMapHeight);
        GlowvexObject object(kWidth, kHeight);
        if (map.empty() || !setUpStartScene(object, map, kMapWidth, kMapHeight)) {
            std::fprintf(stderr, "the start scene failed to set up\n");
            return 1;
        }
        object.setMaxPasses(kSettledPasses);
        std::atomic<bool> complete{false};
        QObject::connect(&object, &GlowvexObject::Complete, [&] { complete = true; });
        const auto start = Clock::now();
        const double cpuStart = processCpuSeconds();
        object.startRendering();
        while (!complete)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double toSettle = secondsSince(start);
        const double cpu = processCpuSeconds() - cpuStart;
        object.stopRendering();
        int width = 0, height = 0, pass = 0;
        const float* pixels = object.getPixels32Bit(width, height, &pass, nullptr);
        if (!pixels || width != kWidth || height != kHeight || pass != kSettledPasses) {
            std::fprintf(stderr, "the start scene did not settle\n");
            return 1;
        }
        // The green channel of the patch, rows counted from the top.
        double sum = 0.0, squares = 0.0;
        for (int y = kPatchTop; y < kPatchTop + kPatchHeight; ++y) {
            const float* row = pixels + static_cast<size_t>(kHeight - 1 - y) * kWidth * 4;
            for (int x = kPatchLeft; x < kPatchLeft + kPatchWidth; ++x) {
                const double v = displayStep(row[x * 4 + 1]);
                sum += v;
                squares += v * v;
            }
        }
        const double n = static_cast<double>(kPatchWidth) * kPatchHeight;
        const double mean = sum / n;
        const double spread = std::sqrt(std::max(0.0, squares / n - mean * mean));
        std::printf("settled noise at %d passes: std %.2f/255 around %.1f/255 on a %dx%d floor "
                    "patch at (%d, %d) of %dx%d (goal at most 2.00); %d passes in %.2f s, "
                    "%.1f passes/s (%.1f by CPU time on %u threads)\n",
                    kSettledPasses, spread, mean, kPatchWidth, kPatchHeight, kPatchLeft,
                    kPatchTop, kWidth, kHeight, kSettledPasses, toSettle,
                    kSettledPasses / toSettle, kSettledPasses * threads / cpu, threads);
    }
    {
        // The start scene with one small bright bulb over the background, on the map the render
        // view receives by default (half the proxy resolution of 512 high, twice that wide).
        constexpr int kMapWidth = 512, kMapHeight = 256;
        std::vector<float> map = defaultMap(kMapWidth, kMapHeight);
        const std::vector<float> bulb = renderPreset(
            ":/res/presets/RoundLight.xml", kMapWidth, kMapHeight, [](CLNSuperLight& light) {
                light.SetScale(kBulbScale, kBulbScale);
                light.SetPosition(kBulbLongitude, kBulbLatitude);
                light.m_RenderableNodeData.m_fValueMultiplier = kBulbBrightness / 100.0f;
            });
        if (map.empty() || bulb.size() != map.size()) {
            std::fprintf(stderr, "the bulb's map failed to render\n");
            return 1;
        }
        // Added as the canvas adds a light.
        float peak = 0.0f;
        for (size_t i = 0; i < map.size(); i += 4) {
            for (int k = 0; k < 3; ++k)
                map[i + k] += bulb[i + k] * bulb[i + 3];
            peak = std::max(peak, bulb[i + 1] * bulb[i + 3]);
        }
        GlowvexObject object(kWidth, kHeight);
        if (!setUpStartScene(object, map, kMapWidth, kMapHeight)) {
            std::fprintf(stderr, "the bulb scene failed to set up\n");
            return 1;
        }
        const double cpuStart = processCpuSeconds();
        const double seconds = renderPasses(object, kSettledPasses);
        const double cpu = processCpuSeconds() - cpuStart;
        const std::vector<double> image = displayImage(object, kSettledPasses);
        if (image.empty()) {
            std::fprintf(stderr, "the bulb scene did not settle\n");
            return 1;
        }
        constexpr int kReferencePasses = 4096;
        const Window windows[] = {{"floor", kFloorLeft, kFloorTop},
                                  {"sphere", kSphereLeft, kSphereTop}};
        double all = 0.0, allSquares = 0.0;
        double spreads[2] = {};
        for (int w = 0; w < 2; ++w) {
            const std::vector<double> reference =
                renderWindow(map, kMapWidth, kMapHeight, windows[w], kReferencePasses);
            if (reference.empty()) {
                std::fprintf(stderr, "the reference did not render\n");
                return 1;
            }
            double sum = 0.0, squares = 0.0;
            for (int y = 0; y < kWindowHeight; ++y) {
                for (int x = 0; x < kWindowWidth; ++x) {
                    const double d =
                        image[static_cast<size_t>(windows[w].top + y) * kWidth +
                              windows[w].left + x] -
                        reference[static_cast<size_t>(y) * kWindowWidth + x];
                    sum += d;
                    squares += d * d;
                }
            }
            const double n = static_cast<double>(kWindowWidth) * kWindowHeight;
            spreads[w] = std::sqrt(std::max(0.0, squares / n - sum * sum / (n * n)));
            all += sum;
            allSquares += squares;
        }
        const double n = 2.0 * kWindowWidth * kWindowHeight;
        const double spread = std::sqrt(std::max(0.0, allSquares / n - all * all / (n * n)));
        std::printf("bright light noise at %d passes: std %.2f/255 against a %d-pass reference "
                    "over a %dx%d floor patch at (%d, %d) (%.2f) and a %dx%d sphere patch at (%d, "
                    "%d) (%.2f) of %dx%d (goal at most 1.00); one bulb of brightness %.0f "
                    "(peak %.0f over a background about 0.5, %dx%d map); %d passes in %.2f s "
                    "(%.1f passes/s on %u threads, goal at least 10; %.1f by CPU time)\n",
                    kSettledPasses, spread, kReferencePasses, kWindowWidth, kWindowHeight,
                    kFloorLeft, kFloorTop, spreads[0], kWindowWidth, kWindowHeight, kSphereLeft,
                    kSphereTop, spreads[1], kWidth, kHeight, kBulbBrightness, peak, kMapWidth,
                    kMapHeight, kSettledPasses, seconds, kSettledPasses / seconds, threads,
                    kSettledPasses * threads / cpu);
    }
    {
        // A mirror sphere with the default Fresnel curve (0.2 facing, 1.0 grazing) under a
        // uniform map: the pixel facing the camera against the map's radiance.
        constexpr int kSize = 65;
        constexpr float kSky = 0.5f;
        const std::string sphere = folder.filePath("sphere.obj").toStdString();
        std::ofstream(sphere) << sphereObj();
        GlowvexObject object(kSize, kSize);
        const std::vector<float> map(64 * 32 * 4, kSky);
        vqx_glowvex_shader shader{};
        for (int i = 0; i < 3; ++i)
            shader.reflection[i] = 1.0f;
        shader.reflectionOn = shader.diffuseOn = 1;
        shader.facing = 0.2f;
        shader.grazing = 1.0f;
        shader.exponent = 5.0f;
        shader.ior = 2.0f;
        shader.fresnelStyle = 1;
        shader.diffuseScale = shader.reflectionScale = 1.0f;
        // From (0, 0, 3) down -Z.
        const float camera[21] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1, 36, 0, 0, 36, 1};
        if (!loadModel(object, sphere) || !object.setDIDOProperties(64, 32, 4, 32) ||
            !object.setDIDOPixels(map.data(), map.size(), true) ||
            !object.setShader(shader, GlowvexObject::kLayoutRowMajor) ||
            !object.setCameraDetails(camera, GlowvexObject::kLayoutRowMajor)) {
            std::fprintf(stderr, "the mirror sphere failed to set up\n");
            return 1;
        }
        constexpr int kPasses = 16;
        renderPasses(object, kPasses);
        int width = 0, height = 0, pass = 0;
        const float* pixels = object.getPixels32Bit(width, height, &pass, nullptr);
        if (!pixels || width != kSize || pass != kPasses) {
            std::fprintf(stderr, "the mirror sphere did not render\n");
            return 1;
        }
        const float facing = pixels[(static_cast<size_t>(kSize / 2) * kSize + kSize / 2) * 4 + 1];
        std::printf("fresnel facing 0.20: reflected %.2f of the environment\n", facing / kSky);
    }
    GlowvexObject::Destroy();
    return 0;
}
