#pragma once

#include "glowvex/GlowvexObject.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

// Drives a GlowvexObject the way the bridge does, and waits for its signals.
class GlowvexHarness
{
public:
    GlowvexHarness(int width, int height) : object(width, height)
    {
        // The renderer's and the loader's threads emit; queued, the signals are counted on this
        // thread, as the studio receives them.
        QObject::connect(&object, &GlowvexObject::Complete, &receiver, [this] { ++completes; },
                         Qt::QueuedConnection);
        QObject::connect(
            &object, &GlowvexObject::OpenFileStatus, &receiver,
            [this](const QString&, bool success, unsigned) { loads.push_back(success); },
            Qt::QueuedConnection);
    }

    // Loads a model and waits for its OpenFileStatus; returns the reported success.
    bool load(const std::string& path)
    {
        const size_t before = loads.size();
        if (!object.requestOpenFile(QString::fromStdString(path)))
            return false;
        if (!QTest::qWaitFor([&] { return loads.size() > before; }, 20000))
            return false;
        return loads.back();
    }

    // A map of width x height pixels filled by value(column, row).
    template <typename Value>
    bool setMap(int width, int height, Value value)
    {
        std::vector<float> pixels(static_cast<size_t>(width) * height * 4);
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const float v = value(column, row);
                float* p = &pixels[(static_cast<size_t>(row) * width + column) * 4];
                p[0] = p[1] = p[2] = v;
                p[3] = 1.0f;
            }
        }
        return object.setDIDOProperties(width, height, 4, 32) &&
               object.setDIDOPixels(pixels.data(), pixels.size(), true);
    }

    // Camera at (0, 0, distance) looking along -Z with the given aperture and focal length.
    bool lookDownZ(float distance, float aperture, float focal)
    {
        int width = 0;
        int height = 0;
        object.requestSize(width, height);
        const float details[21] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, distance, 1,
                                   aperture, 0, 0, focal, float(width) / float(height)};
        return object.setCameraDetails(details, 2);
    }

    // Renders that many passes and returns the image (RGBA, bottom row first).
    std::vector<float> render(unsigned passes)
    {
        const int before = completes;
        object.setMaxPasses(passes);
        object.startRendering();
        EXPECT_TRUE(QTest::qWaitFor([&] { return completes > before; }, 60000));
        object.stopRendering();
        int width = 0;
        int height = 0;
        int pass = 0;
        unsigned counter = 0;
        const float* pixels = object.getPixels32Bit(width, height, &pass, &counter);
        EXPECT_EQ(static_cast<unsigned>(pass), passes);
        if (!pixels)
            return {};
        return std::vector<float>(pixels, pixels + static_cast<size_t>(width) * height * 4);
    }

    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    QTemporaryDir folder;
    GlowvexObject object;
    // Destroyed before the object, so that nothing is delivered to a harness on its way out.
    QObject receiver;
    int completes = 0;        // Complete signals received
    std::vector<bool> loads;  // the success of each OpenFileStatus received
};
