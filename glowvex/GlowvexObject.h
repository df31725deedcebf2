#pragma once

#include "GlowvexTypes.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

class GlowvexEnvironment;
class GlowvexRenderer;

// The real-time renderer: a 3D model lit by a lat-long environment map, rendered progressively
// on its own threads. Calls come from the owner's thread; OpenFileStatus and Complete are raised
// from the renderer's threads. Matrices and camera details use layout 2: row-major floats for
// row vectors. Every size, index and pointer handed in is checked; a failed call changes nothing.
class GlowvexObject : public QObject
{
    Q_OBJECT

public:
    static constexpr int kLayoutRowMajor = 2;
    static constexpr int kMaxImageSide = 8192;
    static constexpr int kMaxMapSide = 16384;
    static constexpr int kMaxLightSide = 4096;

    // Sets up the shared device with that many render threads (0: all).
    static bool Init(int threads);
    static void Destroy();
    static unsigned int getVersion();

    GlowvexObject(int width, int height, QObject* parent = nullptr);
    ~GlowvexObject() override;

    // Environment map: the size first (RGBA, 32-bit floats), then count floats of pixels, top
    // row first. The image starts again with every new map.
    bool setDIDOProperties(int width, int height, int channels, int bits);
    void getDIDOProperties(int& width, int& height) const;
    bool setDIDOPixels(const float* pixels, size_t count, bool restart);
    // A map built elsewhere from pixels of the present size; false for another size.
    bool setDIDOEnvironment(std::shared_ptr<const GlowvexEnvironment> environment);
    bool setEnvMatrix(const float* matrix, int layout);

    // Shader.
    bool setShader(const vqx_glowvex_shader& shader, int layout);
    bool setShaderComponentCols(const vqxColor& diffuse, const vqxColor& reflection);

    // Camera: 21 details (matrix, aperture, film back x and y, focal length, aspect), lengths
    // in millimetres. The aspect is always the image's width / height: one set is replaced by
    // it. The details read hold the film-back zoom in the focal length and film back; details
    // set bring the zoom back to 1.
    bool getCameraDetails(float* details, int layout) const;
    bool setCameraDetails(const float* details, int layout);
    bool setCameraMatrix(const float* matrix, int layout);
    bool setCameraFrameAll();
    void jumpToCameraInstance(int instance);
    void getAllFixedCameraInstances(QStringList& names, int& count) const;
    // Film-back pan in image pixels (the picture moves dx left and dy down) and zoom by a
    // factor. A scene camera jumped to is seen unzoomed; framing the model clears both.
    void AlterProjectionOffset(int dx, int dy);
    void ScaleProjectionOffset(float factor);

    // Model: the load runs on its own thread and ends with OpenFileStatus; a failed load keeps
    // the previous model; where no thread can be made the load fails with that reason. A read
    // cannot be stopped: the object's end does not wait for it, and the read then ends on its
    // own, telling no one.
    bool requestOpenFile(const QString& file);
    // A read left to end on its own is still under way: the process should then end without
    // the libraries' own teardown at exit, which the read would meet.
    static bool AbandonedReadsRunning();
    bool isOpeningFile() const;
    // Why the last scene file did not open; empty after a file that opened.
    QString openFileError() const;
    float getLoadPercentage() const;
    bool getTimeRange(double* range, int count) const;
    // Models are static: the time changes nothing.
    void setTimeValue(double time, int layout);

    // Scene settings. Up axis 1 Y, 2 Z.
    void setUpVector(int up);
    int getUpVector() const;
    void setShowFloor(bool visible, int mode, float visibility);
    // show: the map behind the model; otherwise the colour. A backplate, when open, comes first.
    void setShowEnvironment(bool show, bool second, const QColor& colour);
    // An empty name removes the backplate; a file that does not load changes nothing and
    // error says why.
    bool openBackgroundFile(const QString& file, QString& error);
    bool setTraceOptions(int reflection, int refraction, int shadow);
    bool getTraceOptions(int& reflection, int& refraction, int& shadow) const;
    void setMaxPasses(unsigned int passes);

    // Image.
    bool requestResize(int width, int height);
    void requestSize(int& width, int& height) const;
    // The latest image (RGBA floats, bottom row first), valid until the next call.
    const float* getPixels32Bit(int& width, int& height, int* pass, unsigned int* counter);
    unsigned int getStatus() const;
    void setSamplePaused(bool paused);
    void stopRendering();
    void startRendering();
    // The selection ray through pixel (x, y), y counted from the bottom row as in the image;
    // false while loading or outside the image.
    bool TraceSelectionRays(int x, int y, vqx_glowvex_rayselection& result) const;

    // Area lights.
    void createLight(int id);
    void deleteLight(int id);
    void setLightEnabled(int id, bool enabled);
    bool setLightMatrix(int id, const float* matrix, int layout);
    bool setLightPixels(int id, int width, int height, const vqxColor* pixels);
    bool setLightVisibility(int id, bool visible);
    bool setLightFalloff(int id, int falloff);
    bool getLightsIllumination(float& global, float& glancing) const;
    bool setLightsIllumination(float global, float glancing);

signals:
    void OpenFileStatus(QString file, bool success, unsigned int upVector);
    void Complete();

private:
    void updateEnvironmentAxes();
    void joinLoader();

    std::unique_ptr<GlowvexRenderer> m_renderer;
    int m_mapWidth = 0;
    int m_mapHeight = 0;
    float m_envMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // What a load shares with its thread, which may outlive the object.
    struct Load
    {
        std::atomic<float> percentage{0.0f};
        // Set by the object's end under the mutex, which the thread holds while it tells its
        // result: after it, the thread touches nothing of the object.
        std::mutex mutex;
        bool abandoned = false;
        bool told = false;
    };

    std::shared_ptr<Load> m_load = std::make_shared<Load>();
    mutable std::mutex m_errorMutex;
    QString m_openFileError;
    std::thread m_loader;
};
