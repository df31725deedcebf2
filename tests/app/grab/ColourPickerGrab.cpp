// Starts the studio under the program's application object, opens the colour picker over the
// main window on a colour source, then each of its matchers in turn (the image matcher on an
// image made here), and saves a grab of the whole screen for each:
// "colourpicker_grab OUTPUT_PREFIX" writes OUTPUT_PREFIX-numeric.png, -kelvin.png and -image.png.
#include "app/CMainApplication.h"
#include "app/CMainUI.h"
#include "colour/CColourMatcherImageDlg.h"
#include "colour/CColourPickerDlg.h"
#include "core/CCacheColour.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "scene/shading/CGradient.h"

#include <Imath/ImathColorAlgo.h>
#include <OpenEXR/ImfRgbaFile.h>

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The colour source the picker is opened on: one solid colour and one gradient held in memory. A
// solid colour change is stored, so later reads return the edited colour; a gradient change
// reported through the callback is dropped.
class CSource : public ICurrentNodeColourChange
{
public:
    int GetCurrentNodeColourMode() override { return 0; }
    unsigned long GetCurrentNodeSolidColour() override { return m_nColour; }
    const CGradient& GetCurrentNodeGradient() override { return m_cGradient; }
    unsigned long GetLastUsedGradientPegColour() override { return 0; }
    CGradient& AccessCurrentNodeGradient() override { return m_cGradient; }
    void CurrentNodeSolidColourChange(unsigned long colour, bool) override { m_nColour = colour; }
    void CurrentNodeGradientColourChange(const CGradient&, bool) override {}

    unsigned long m_nColour = 0xFFCC7733ul;
    CGradient m_cGradient;
};

void Settle()
{
    // Twenty rounds of 25 ms give at least half a second, with events handled between sleeps so
    // that delayed paints and timers get their turn.
    for (int step = 0; step < 20; ++step)
    {
        QCoreApplication::processEvents();
        QThread::msleep(25);
    }
}

// Lets pending paints finish, then takes window 0, which is the whole screen, so the picker is in
// the picture along with the main window. False when the file can't be written.
bool Grab(const QString& path)
{
    Settle();
    return QGuiApplication::primaryScreen()->grabWindow(0).save(path, "PNG");
}

// A 1024 x 512 sky: a warm sun near the horizon in a blue gradient.
std::string WriteSky(const QTemporaryDir& dir)
{
    const int width = 1024, height = 512;
    std::vector<Imf::Rgba> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Runs from 1 in the top row to 1/512 in the bottom one, so hue goes from 0.5 to about
            // 0.6 and saturation from 0.8 down to about 0.3.
            const float up = 1.0f - static_cast<float>(y) / height;
            const Imath::V3f sky = Imath::hsv2rgb(Imath::V3f(0.6f - 0.1f * up, 0.3f + 0.5f * up, 0.8f));
            const float dx = static_cast<float>(x - 300), dy = static_cast<float>(y - 230);
            // A Gaussian spot centred on pixel (300, 230): it adds 6 to red there and about 3.6 at
            // 20 pixels away (exp(-400/800) = 0.61), well above 1.
            const float sun = 6.0f * std::exp(-(dx * dx + dy * dy) / 800.0f);
            pixels[static_cast<size_t>(y) * width + x] =
                Imf::Rgba(sky.x + sun, sky.y + 0.7f * sun, sky.z + 0.3f * sun, 1.0f);
        }
    const std::string path = QFile::encodeName(QDir(dir.path()).filePath("sky.exr")).toStdString();
    Imf::RgbaOutputFile file(path.c_str(), width, height, Imf::WRITE_RGBA);
    // Strides count pixels, one per column and width per row, matching the y * width + x index
    // above. The buffer must be set before writePixels.
    file.setFrameBuffer(pixels.data(), 1, static_cast<size_t>(width));
    file.writePixels(height);
    return path;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    auto* controller = new CMainUI();
    auto* application = new CMainApplication(argc, argv, controller);
    int result = 1;
    if (controller->Startup(eSUM_Standalone))
    {
        controller->ShowWindow(true);
        QWidget* window = controller->GetMainWindow();
        window->move(0, 0);
        window->resize(1600, 1000);
        CSource source;
        QObject opener;
        controller->ShowColourPicker(&opener, &source);
        CColourPickerDlg* picker = controller->GetColourPicker();
        picker->move(120, 200);
        picker->slotMatcherNumericClicked();
        bool saved = Grab(prefix + "-numeric.png");
        picker->slotMatcherKelvinClicked();
        // The grab stands before saved, so an earlier failure doesn't skip it.
        saved = Grab(prefix + "-kelvin.png") && saved;

        QTemporaryDir dir;
        std::string error;
        CColourMatcherImageDlg* image = picker->GetImageMatcher();
        // The sky is written only into a valid folder, and the output file is closed when WriteSky
        // returns, before the matcher reads it.
        saved = dir.isValid() && image->LoadImageFile(WriteSky(dir), error) && saved;
        picker->slotMatcherImageClicked();
        saved = Grab(prefix + "-image.png") && saved;
        result = saved ? 0 : 1;
    }
    CMainApplication::ShutdownLogging();
    delete controller;
    delete application;
    return result;
}
