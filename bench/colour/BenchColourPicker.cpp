// Prints the colour picker's figures: the gamut control's work per pointer move during a gamut
// drag (value strip rebuilt, the whole control composed) and its full gamut rebuild, and the
// image matcher's analysis and re-render of a 4096 x 2048 float image with two threads and with
// all threads.
#include "colour/CColourMatcherImageCtrl.h"
#include "colour/CColourSpacePickerCtrl.h"
#include "colour/CHSVUsage.h"
#include "colour/IColourMatcherImageContainer.h"
#include "interfaces/IColourCache.h"
#include "scene/project/CHdrImageSource.h"

#include <QApplication>
#include <QMouseEvent>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

// Takes a single wall-clock sample, so the work must be finished when run returns; anything left
// for the event loop would not be counted.
double Milliseconds(const std::function<void()>& run)
{
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Best and median of several runs, in milliseconds.
void Report(const char* what, const std::function<void()>& run, int repeats)
{
    // Sorting puts the best run first and the median in the middle. For an even count the upper
    // middle is taken: 400 runs print times[200], 5 runs print times[2]. repeats must be at least
    // 1, since front() needs an element.
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i)
        times.push_back(Milliseconds(run));
    std::sort(times.begin(), times.end());
    std::printf("  %-58s best %9.3f ms   median %9.3f ms\n", what, times.front(),
                times[times.size() / 2]);
}

// In-memory colour store for the gamut control. A slot from 20 up reads as null and is ignored on
// writing, so no index leaves the array.
class Cache : public IColourCache
{
public:
    Cache() { m_aColours.fill(Imath::V3f(0.3f, 0.6f, 0.9f)); }
    const Imath::V3f* GetCachedColour(unsigned slot) override
    {
        return slot < m_aColours.size() ? &m_aColours[slot] : nullptr;
    }
    void SetCachedColour(unsigned slot, const Imath::V3f& hsv) override
    {
        if (slot < m_aColours.size())
            m_aColours[slot] = hsv;
    }
    std::array<Imath::V3f, 20> m_aColours;
};

// Receives the image matcher's notifications and drops them, so the figures hold no work done by a
// listener.
class Container : public IColourMatcherImageContainer
{
public:
    void ColourSelected(const Imath::V3f&) override {}
    void ValueSelected(const Imath::V3f&) override {}
    void ColourOver(const Imath::V3f&) override {}
    void ColourOverInvalid() override {}
};

// sendEvent runs the widget's handler before it returns, which puts the handler inside the timed
// run and lets the event live on the stack.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    // A move names no button of its own; a drag shows only in buttons, the set still held. A
    // release therefore passes NoButton there.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void BenchGamut()
{
    Cache cache;
    CColourSpacePickerCtrl ctrl(nullptr, QPoint(0, 0), cache, CColourSpacePickerCtrl::DB_NONE);
    if (!ctrl.Startup()) {
        std::printf("gamut control did not start\n");
        return;
    }
    // Paints once untimed, so that first-paint work stays out of the drag figures.
    ctrl.grab();
    std::printf("Gamut control (430 x 300):\n");
    // One drag step: the pointer moves, the value strip is rebuilt, the control is composed.
    SendMouse(&ctrl, QEvent::MouseButtonPress, QPoint(101, 103), Qt::LeftButton);
    int step = 0;
    Report("gamut drag, per pointer move (rebuild and repaint)", [&] {
        ++step;
        // Both coordinates stay within 20 to 179 and differ from the previous move's: step 1 gives
        // (21, 27), step 23 gives (43, 21).
        SendMouse(&ctrl, QEvent::MouseMove, QPoint(20 + step % 160, 20 + (step * 7) % 160),
                  Qt::LeftButton);
        // Paints at once. No event loop runs here, so a merely scheduled repaint would fall
        // outside the timing.
        ctrl.grab();
    }, 400);
    SendMouse(&ctrl, QEvent::MouseButtonRelease, QPoint(100, 100), Qt::NoButton);

    Report("full gamut rebuild (hue/saturation picture)", [&] { ctrl.CreateHsGamut(); }, 100);
    std::vector<float> coverage(180 * 180), brightest(180 * 180);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> value(0.0f, 2.0f);
    for (size_t i = 0; i < coverage.size(); ++i) {
        // About half the cells become 0 and the rest lie between 0 and 2: a first draw of 0.7
        // gives 0, while 1.4 causes a second draw that is stored.
        coverage[i] = value(random) > 1.0f ? value(random) : 0.0f;
        brightest[i] = value(random);
    }
    CHSVUsage usage;
    usage.Replace(coverage, brightest, 2.0f);
    // Nothing below lifts this limit, so the last two figures are also taken with it set.
    ctrl.LimitGamut(usage, GV_COVERAGE_THRESHOLD, 500.0f);
    Report("full gamut rebuild with a coverage limit", [&] { ctrl.CreateHsGamut(); }, 100);
    Report("value strip rebuild", [&] { ctrl.CreateVGamut(); }, 100);
    Report("new colour: both pictures and a repaint", [&] {
        // Halving the draw brings the first component into 0 to 1, with a new colour for each run.
        ctrl.ColourSelected(Imath::V3f(value(random) / 2.0f, 0.5f, 0.8f));
        ctrl.grab();
    }, 100);
}

// Each call builds its own view, so the second thread setting also starts with fresh buffers.
void BenchImage(const CHdrImageSource& image, const char* threads)
{
    Container container;
    CColourMatcherImageCtrl view(nullptr, QRect(), container, image);
    view.Startup();
    view.resize(700, 412);
    std::printf("Image matcher, 4096 x 2048 floats, %s:\n", threads);
    // Must come first and run once, as a repeat would find the buffers already made.
    Report("first analysis and render (fresh buffers)", [&] { view.Initialise(332.68164f); }, 1);
    Report("analysis and render of another image of that size",
           [&] { view.Initialise(332.68164f); }, 5);
    float exposure = 300.0f;
    Report("re-render for a new exposure", [&] {
        // Every run passes a new value, 301 to 305, so none repeats the exposure before it.
        exposure += 1.0f;
        view.UpdateExposure(exposure);
    }, 5);
    bool coverage = false;
    Report("re-render for a display mode", [&] {
        // Flipped before use, so the runs alternate starting with RM_COVERAGE and each one changes
        // the mode.
        coverage = !coverage;
        view.ChangeRenderMode(coverage ? CColourMatcherImageCtrl::RM_COVERAGE
                                       : CColourMatcherImageCtrl::RM_HS);
    }, 5);
    Report("first paint (fitting the picture to the view)", [&] { view.grab(); }, 1);
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform when constructed. The final 0 keeps
    // a value the user has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    BenchGamut();

    const int width = 4096, height = 2048;
    auto* pixels = new CCacheColour[static_cast<size_t>(width) * height];
    // The fixed seed gives the same picture on every run of the program, and both thread settings
    // share it.
    std::mt19937 random(2);
    std::uniform_real_distribution<float> channel(0.0f, 4.0f);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
        pixels[i] = {channel(random), channel(random), channel(random), 1.0f};
    CHdrImageSource image;
    image.UpdateData(pixels, width, height);

    const int all = QThread::idealThreadCount();
    // Two threads: the calling thread and one of the pool.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    BenchImage(image, "2 threads");
    QThreadPool::globalInstance()->setMaxThreadCount(all);
    char label[32];
    std::snprintf(label, sizeof label, "%d threads", all);
    BenchImage(image, label);
    return 0;
}
