// Starts the studio, opens the luminosity picker, the colour gradient picker and the custom
// falloff editor over it on sample colours and saves a grab of the whole screen:
// "colourtools_grab OUTPUT.png". Exit 0 when the picture is saved.
#include "app/CMainApplication.h"
#include "app/CMainUI.h"
#include "colour/CColourGradientDlg.h"
#include "colour/CCustomGradientDlg.h"
#include "colour/CLuminosityPickerDlg.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "interfaces/ICurrentNodeCustomFalloffChange.h"
#include "scene/shading/CGradient.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>

namespace
{
// One object that serves both source interfaces, so the three tools can be refreshed from the same
// samples. Change notifications are ignored, but the Access methods hand out the stored gradients
// themselves, which a caller can alter.
class CSampleColours final : public ICurrentNodeColourChange, public ICurrentNodeCustomFalloffChange
{
public:
    CSampleColours()
    {
        m_Ramp.SetInterpolationMethod(CGradient::IM_LINEAR);
        m_Ramp.AddPeg(0x00E04020ul, 0.3f);
        m_Ramp.AddPeg(0x002060E0ul, 0.7f);
        m_Ramp.SetCurrentlySelectedPeg(0);
        m_Falloff.AddPeg(0x00C0C0C0ul, 0.2f);
        m_Falloff.AddPeg(0x00404040ul, 0.6f);
        // The start and end pegs are set in place, not added. With the two pegs above, the ramp
        // falls from 255 at 0 through 192 at 0.2 and 64 at 0.6 to 0 at 1.
        m_Falloff.SetPeg(CGradient::sm_nStartPeg, 0x00FFFFFFul, 0.0f);
        m_Falloff.SetPeg(CGradient::sm_nEndPeg, 0ul, 1.0f);
        m_Falloff.SetCurrentlySelectedPeg(1);
    }
    int GetCurrentNodeColourMode() override { return 0; }
    unsigned long GetCurrentNodeSolidColour() override { return 0xFF9A9A9Aul; }
    const CGradient& GetCurrentNodeGradient() override { return m_Ramp; }
    unsigned long GetLastUsedGradientPegColour() override { return 0; }
    CGradient& AccessCurrentNodeGradient() override { return m_Ramp; }
    void CurrentNodeSolidColourChange(unsigned long, bool) override {}
    void CurrentNodeGradientColourChange(const CGradient&, bool) override {}
    CGradient& AccessCurrentNodeFalloffGradient() override { return m_Falloff; }
    const CGradient& GetCurrentNodeFalloffGradient() override { return m_Falloff; }
    void CurrentNodeFalloffChanged(const CGradient&, bool, bool) override {}
    bool LogTransform() override { return false; }
    void LogTransformChanged(bool) override {}

private:
    CGradient m_Ramp;
    CGradient m_Falloff;
};
} // namespace

int main(int argc, char** argv)
{
    // Without an output path it ends with 2 before anything is started; a failed startup or save
    // gives 1.
    if (argc < 2)
        return 2;
    const QString output = QString::fromLocal8Bit(argv[1]);
    auto* controller = new CMainUI();
    auto* application = new CMainApplication(argc, argv, controller);
    int result = 1;
    if (controller->Startup(eSUM_Standalone))
    {
        controller->ShowWindow(true);
        QWidget* window = controller->GetMainWindow();
        // With the client area at the screen's origin, window and screen coordinates agree, so the
        // positions below fall inside the 1600 x 1000 area.
        window->setGeometry(0, 0, 1600, 1000);
        CSampleColours samples;
        controller->ShowCustomFalloffPicker(nullptr);
        // Found by type among the main window's descendants, after the call that shows it.
        auto* falloff = window->findChild<CCustomGradientDlg*>();
        // Refreshed after opening, so the editor is given the sample falloff whatever it was
        // opened with.
        falloff->RefreshFromSource(samples);
        falloff->move(980, 80);
        controller->ShowColourGradientPicker(nullptr);
        auto* gradient = window->findChild<CColourGradientDlg*>();
        gradient->RefreshFromSource(samples);
        gradient->move(420, 520);
        QWidget* luminosity = controller->GetLuminosityPicker();
        luminosity->move(420, 840);
        luminosity->show();
        // The controller returns a plain QWidget, so the cast is needed to reach
        // RefreshFromSource.
        qobject_cast<CLuminosityPickerDlg*>(luminosity)->RefreshFromSource(samples);
        // At least half a second of event handling (20 x 25 ms) lets all three tools paint before
        // the grab.
        for (int step = 0; step < 20; ++step)
        {
            QCoreApplication::processEvents();
            QThread::msleep(25);
        }
        // Window 0 means the whole screen, which takes in tools that are windows of their own.
        const QPixmap grab = QGuiApplication::primaryScreen()->grabWindow(0);
        result = grab.save(output, "PNG") ? 0 : 1;
    }
    CMainApplication::ShutdownLogging();
    delete controller;
    delete application;
    return result;
}
