// Writes a 4096 x 2048 picture with our Radiance writer (flat) and OpenImageIO's (run-length)
// and reads both files with both readers (MB/s of float pixels), then times writing the final
// map of a render at 4096, 8192 and 15000 wide as a streamed EXR texture, through make_texture
// from the temporary file and as a Radiance file, printing seconds and the growth of resident
// memory of each conversion against the size of the float image.
// Each conversion runs in a child process of its own so its peak memory is its own.
#include "ProjectFakes.h"
#include "CNoOutputConversion.h"

#include "core/CCacheColour.h"
#include "RadianceLoad.h"
#include "render/CPicFile.h"
#include "render/CRenderJob.h"
#include "render/CRenderManager.h"
#include "scene/project/IOutputFileConversion.h"
#include "render/IRenderRequester.h"
#include "render/RenderTextureMode.h"
#include "scene/lightnode/CProductionRenderParameters.h"

#include <OpenImageIO/imageio.h>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<CCacheColour> Picture(unsigned width, unsigned height)
{
    std::vector<CCacheColour> pixels(static_cast<size_t>(width) * height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = {
                0.5f + 0.5f * std::sin(x * 0.01f), 0.25f + y * 1e-3f, 4.0f * (x % 7) / 7.0f, 1.0f};
    return pixels;
}

double ReadOurs(const std::string& path)
{
    const auto start = Clock::now();
    int w = 0, h = 0;
    CCacheColour* data = nullptr;
    std::string error;
    if (!LoadHDR(path.c_str(), w, h, &data, error))
        std::printf("our reader failed: %s\n", error.c_str());
    const double seconds = Seconds(start);
    delete[] data;
    return seconds;
}

double ReadOiio(const std::string& path, size_t pixels)
{
    const auto start = Clock::now();
    std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path);
    std::vector<CCacheColour> back(pixels);
    if (!in || !in->read_image(0, 0, 0, 3, OIIO::TypeDesc::FLOAT, back.data(), sizeof(CCacheColour)))
        std::printf("OpenImageIO's reader failed on %s\n", path.c_str());
    if (in)
        in->close();
    return Seconds(start);
}

// Our writer writes flat records, OpenImageIO's run-length encoded scanlines; each reader reads
// both files, so the reads compare on the same bytes.
void CompareCodecs(const std::string& folder)
{
    const unsigned width = 4096, height = 2048;
    const std::vector<CCacheColour> pixels = Picture(width, height);
    const double megabytes = pixels.size() * 12.0 / (1024.0 * 1024.0); // RGB floats
    const std::string flat = folder + "/flat.hdr";
    const std::string encoded = folder + "/run-length.hdr";
    const int runs = 3;

    double write = 1e9, writeOiio = 1e9;
    double readFlat = 1e9, readEncoded = 1e9, readFlatOiio = 1e9, readEncodedOiio = 1e9;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        std::string error;
        CPicFile writer;
        if (!(writer.InitialiseForWriting(flat.c_str(), error) && writer.WriteHeader(width, height, error)
              && writer.WriteData(pixels.data(), error, LFS_RGB) && writer.Close()))
            std::printf("our writer failed: %s\n", error.c_str());
        write = std::min(write, Seconds(start));

        // OpenImageIO from the same RGBA floats (the 4th channel skipped by the stride).
        start = Clock::now();
        std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(encoded);
        out->open(encoded, OIIO::ImageSpec(width, height, 3, OIIO::TypeDesc::FLOAT));
        out->write_image(OIIO::TypeDesc::FLOAT, pixels.data(), sizeof(CCacheColour));
        out->close();
        writeOiio = std::min(writeOiio, Seconds(start));

        readFlat = std::min(readFlat, ReadOurs(flat));
        readFlatOiio = std::min(readFlatOiio, ReadOiio(flat, pixels.size()));
        readEncoded = std::min(readEncoded, ReadOurs(encoded));
        readEncodedOiio = std::min(readEncodedOiio, ReadOiio(encoded, pixels.size()));
    }
    std::printf("Radiance %ux%u (%.0f MB of RGB floats), best of %d\n", width, height, megabytes,
                runs);
    std::printf("  write:            ours (flat) %7.1f MB/s   OpenImageIO (run-length) %7.1f MB/s\n",
                megabytes / write, megabytes / writeOiio);
    std::printf("  read flat:        ours %7.1f MB/s   OpenImageIO %7.1f MB/s   ours/theirs %.2fx\n",
                megabytes / readFlat, megabytes / readFlatOiio, readFlatOiio / readFlat);
    std::printf("  read run-length:  ours %7.1f MB/s   OpenImageIO %7.1f MB/s   ours/theirs %.2fx\n",
                megabytes / readEncoded, megabytes / readEncodedOiio,
                readEncodedOiio / readEncoded);
}

class CNoRequester : public IRenderRequester
{
public:
    void RenderComplete(CRenderJob*) override {}
    void RenderFailed(CRenderJob*) override {}
    void RenderSkipped(CRenderJob*) override {}
};

// A figure of /proc/self/status in MB (VmRSS, VmHWM); 0 when missing.
double StatusMegabytes(const char* key)
{
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file)
        return 0.0;
    char line[256];
    double kilobytes = 0.0;
    const size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, key, length) == 0 && line[length] == ':')
            kilobytes = std::atof(line + length + 1);
    std::fclose(file);
    return kilobytes / 1024.0;
}

struct CChildFigures
{
    double m_dSeconds = -1.0;
    double m_dGrowthMegabytes = 0.0;
};

// Runs prepare and then work in a child process: the seconds of work and how far the resident
// memory peaked above what prepare left (a forked child's peak starts at its resident size).
template <class P, class F> bool InChild(P&& prepare, F&& work, CChildFigures& figures)
{
    int pipes[2];
    if (pipe(pipes) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        close(pipes[0]);
        CChildFigures measured;
        if (prepare()) {
            const double before = StatusMegabytes("VmRSS");
            const auto start = Clock::now();
            if (work()) {
                measured.m_dSeconds = Seconds(start);
                measured.m_dGrowthMegabytes = StatusMegabytes("VmHWM") - before;
            }
        }
        if (write(pipes[1], &measured, sizeof measured) != sizeof measured)
            _exit(2);
        _exit(0);
    }
    close(pipes[1]);
    const bool got = read(pipes[0], &figures, sizeof figures) == sizeof figures;
    close(pipes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got && figures.m_dSeconds >= 0.0;
}

// The final map settings of a production render: tiled, MIP-mapped half lat-long EXR.
CProductionRenderParameters MapParameters(const std::string& output)
{
    CProductionRenderParameters parameters;
    parameters.m_nFinalImageFormat = 1;
    parameters.m_bTiled = true;
    parameters.m_bMipmap = true;
    parameters.m_nTextureOptions = 2;
    std::strncpy(parameters.m_szOutputPath, output.c_str(), 259);
    return parameters;
}

void PrintRow(unsigned width, const char* format, const CChildFigures& figures,
              double imageMegabytes)
{
    std::printf("%-7u %-22s %9.2f %10.0f %10.0f %7.2f\n", width, format, figures.m_dSeconds,
                figures.m_dGrowthMegabytes, imageMegabytes,
                figures.m_dGrowthMegabytes / imageMegabytes);
}

// Each conversion in a child of its own holding the rendered image, as the program does when a
// production render ends: the streamed EXR texture from that image, make_texture from the
// temporary file with the same settings, and the Radiance file.
void TimeFinalMaps(const std::string& folder)
{
    std::printf("final map of a render (float image = width x height x 16 bytes held in memory;\n"
                "peak MB = resident memory growth during the conversion)\n");
    std::printf("%-7s %-22s %9s %10s %10s %7s\n", "width", "format", "seconds", "peak MB",
                "image MB", "ratio");
    for (const unsigned width : {4096u, 8192u, 15000u}) {
        const unsigned height = width / 2;
        const std::string temporary = folder + "/PD-TMP.exr";
        CChildFigures written;
        std::vector<CCacheColour> pixels;
        if (!InChild(
                [] { return true; },
                [&] {
                    pixels = Picture(width, height);
                    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(temporary);
                    OIIO::ImageSpec spec(width, height, 4, OIIO::TypeDesc::FLOAT);
                    spec.attribute("compression", "zip");
                    return out && out->open(temporary, spec)
                        && out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()) && out->close();
                },
                written)) {
            std::printf("could not write the %u-wide temporary file\n", width);
            continue;
        }
        const double imageMegabytes = static_cast<double>(width) * height * 16.0 / (1024.0 * 1024.0);
        const auto holdImage = [&] {
            pixels = Picture(width, height);
            return true;
        };
        const auto convert = [&](bool exr) {
            CNoRequester requester;
            CNoOutputConversion conversion;
            CTestProject project;
            CRenderManager manager(project.m_Project, "Bench", conversion);
            CProductionRenderParameters parameters =
                MapParameters(folder + (exr ? "/map.exr" : "/map.hdr"));
            CRenderJob job(requester, &manager);
            job.m_eJobType = JT_PRODUCTION_RENDER;
            job.m_pProductionParameters = std::make_shared<CProductionRenderParameters>(parameters);
            job.m_strTempOutputFile = temporary;
            job.InitialiseSize(static_cast<int>(height));
            CCacheColour* image = pixels.data();
            job.m_ppOutputImage = &image;
            return exr ? manager.ConvertJobToEXR(job, nullptr)
                       : manager.ConvertJobToHDR(job, nullptr);
        };
        CChildFigures streamed, reference, radiance;
        const bool streamedOk = InChild(holdImage, [&] { return convert(true); }, streamed);
        const bool referenceOk = InChild(
            holdImage,
            [&] {
                const CProductionRenderParameters parameters = MapParameters("");
                OIIO::ImageSpec config;
                OIIO::ImageBufAlgo::MakeTextureMode mode;
                return CRenderManager::MakeFinalTextureConfig(parameters, config)
                    && SelectTextureMode(parameters.m_nTextureOptions, mode)
                    && OIIO::ImageBufAlgo::make_texture(mode, temporary,
                                                        folder + "/make_texture.exr", config);
            },
            reference);
        const bool radianceOk = InChild(holdImage, [&] { return convert(false); }, radiance);
        if (streamedOk)
            PrintRow(width, "EXR texture, streamed", streamed, imageMegabytes);
        else
            std::printf("%-7u EXR texture, streamed failed\n", width);
        if (referenceOk)
            PrintRow(width, "EXR make_texture", reference, imageMegabytes);
        else
            std::printf("%-7u EXR make_texture failed\n", width);
        if (streamedOk && referenceOk)
            std::printf("%-7u streamed / make_texture: time %.2fx, peak %.2fx\n", width,
                        streamed.m_dSeconds / reference.m_dSeconds,
                        streamed.m_dGrowthMegabytes / reference.m_dGrowthMegabytes);
        if (radianceOk)
            PrintRow(width, "HDR", radiance, imageMegabytes);
        else
            std::printf("%-7u HDR failed\n", width);
    }
}

} // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    CompareCodecs(folder.path().toStdString());
    TimeFinalMaps(folder.path().toStdString());
    return 0;
}
