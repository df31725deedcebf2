// Prints the image colour matcher's resident memory for an honest 8192 x 4096 EXR made here:
// while it is open with the picture, after its Close, when it is opened again, while a second
// picture replaces the first, and around loads of the file spoilt that fail.
#include "QuietMatcherController.h"
#include "colour/CColourMatcherImageDlg.h"
#include "kit/CDummySettings.h"

#include <OpenEXR/ImfRgbaFile.h>
#include <OpenImageIO/imageio.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A field of /proc/self/status in MiB.
double StatusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) == 0)
            return std::atof(line.c_str() + key.size()) / 1024.0;
    }
    return 0.0;
}

// Starts a new peak from the memory resident now.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void Report(const char* what)
{
    std::printf("  %-44s resident %8.1f MiB   peak %8.1f MiB\n", what, StatusMiB("VmRSS"),
                StatusMiB("VmHWM"));
}

// A colourful width x height EXR, written a band of rows at a time.
void WriteExr(const std::string& path, int width, int height)
{
    Imf::RgbaOutputFile file(path.c_str(), width, height, Imf::WRITE_RGBA);
    const int band = 64;
    std::vector<Imf::Rgba> pixels(static_cast<size_t>(width) * band);
    for (int top = 0; top < height; top += band) {
        const int rows = std::min(band, height - top);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * width + x] =
                    Imf::Rgba(4.0f * x / width, 2.0f * (top + y) / height, 0.5f, 1.0f);
        }
        file.setFrameBuffer(pixels.data() - static_cast<size_t>(top) * width, 1,
                            static_cast<size_t>(width));
        file.writePixels(rows);
    }
}

// A colourful width x height Radiance HDR, written a band of rows at a time.
void WriteHdr(const std::string& path, int width, int height)
{
    auto out = OIIO::ImageOutput::create(path);
    if (!out || !out->open(path, OIIO::ImageSpec(width, height, 3, OIIO::TypeDesc::FLOAT)))
        return;
    const int band = 64;
    std::vector<float> pixels(static_cast<size_t>(width) * band * 3);
    for (int top = 0; top < height; top += band) {
        const int rows = std::min(band, height - top);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < width; ++x) {
                float* pixel = &pixels[(static_cast<size_t>(y) * width + x) * 3];
                pixel[0] = 4.0f * x / width;
                pixel[1] = 2.0f * (top + y) / height;
                pixel[2] = 0.5f;
            }
        }
        out->write_scanlines(top, top + rows, 0, OIIO::TypeDesc::FLOAT, pixels.data());
    }
    out->close();
}

// The file with its bytes from 40% to 60% of its length replaced by garbage.
void Spoil(const std::string& path)
{
    QFile file(QFile::decodeName(path.c_str()));
    file.open(QIODevice::ReadWrite);
    QByteArray bytes = file.readAll();
    for (int i = bytes.size() * 2 / 5; i < bytes.size() * 3 / 5; ++i)
        bytes[i] = static_cast<char>(i * 7919);
    file.seek(0);
    file.write(bytes);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QTemporaryDir folder;
    const int width = 8192, height = 4096;
    const std::string path = QFile::encodeName(folder.filePath("map.exr")).toStdString();
    WriteExr(path, width, height);
    // Cut short: refused from its header. A picture with garbage amid its pixels: read until
    // the garbage.
    QFile whole(QFile::decodeName(path.c_str()));
    whole.open(QIODevice::ReadOnly);
    const std::string cut = QFile::encodeName(folder.filePath("cut.exr")).toStdString();
    std::ofstream(cut, std::ios::binary) << whole.readAll().left(whole.size() / 2).toStdString();
    whole.close();
    const std::string garbage = QFile::encodeName(folder.filePath("garbage.hdr")).toStdString();
    WriteHdr(garbage, width, height);
    Spoil(garbage);

    std::printf("Image matcher, %d x %d EXR (%.0f MiB as float RGBA):\n", width, height,
                width * static_cast<double>(height) * 16.0 / 1048576.0);
    CQuietMatcherController controller;
    CDummySettings settings;
    CColourMatcherImageDlg dialog("BENCH", nullptr, settings, controller);
    if (!dialog.Startup()) {
        std::printf("the matcher did not start\n");
        return 1;
    }
    ResetPeak();
    Report("before the load");
    std::string error;
    if (!dialog.LoadImageFile(path, error)) {
        std::printf("load failed: %s\n", error.c_str());
        return 1;
    }
    dialog.ShowDlg(true);
    dialog.Refresh();
    dialog.grab();
    Report("open with the picture");
    dialog.ShowDlg(false);
    Report("after Close");
    ResetPeak();
    dialog.ShowDlg(true);
    dialog.Refresh();
    dialog.grab();
    Report("opened again");
    ResetPeak();
    if (!dialog.LoadImageFile(path, error))
        std::printf("load failed: %s\n", error.c_str());
    Report("the file loaded again while open");
    dialog.ShowDlg(false);
    Report("after Close");
    for (const std::string& spoiltPath : {cut, garbage}) {
        ResetPeak();
        const bool loaded = dialog.LoadImageFile(spoiltPath, error);
        Report(spoiltPath == cut ? "after a load of the file cut short"
                                 : "after a load of an HDR with garbage");
        std::printf("    %s\n", loaded ? "loaded" : error.c_str());
    }
    return 0;
}
