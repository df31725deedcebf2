// The commands that change the project, run again and again in a program whose operator new
// (every form) fails on request on the command's (GUI) thread: the Nth allocation alone, every
// allocation from the Nth on (a shortage that lasts), and, once the command has failed, each
// allocation of its way back in turn. N runs over every allocation of a short command and over a
// few dozen spread evenly over a longer one. Afterwards the project is the one before the
// command or the command's whole result, with the undo history, the modified mark, the file
// name and the current light that go with it; the light list and the canvas show that project,
// nothing holds the canvas, it renders the next change, and the studio answers a host. The
// host's maps of an emptied project are counted.
#include "ProjectFixture.h"
#include "../support/FailingOperatorNew.h"

#include "app/INodeDialogs.h"
#include "kit/CErrorDialog.h"
#include "kit/CHostRequestHold.h"
#include "kit/CZarimTexturePath.h"
#include "panels/CLightNodeListBox.h"
#include "panels/CSLImageProps.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "panels/CSuperLightProperties.h"
#include "render/CGlowvexController.h"
#include "render/CRenderManager.h"
#include "scene/lightnode/CLiveRenderData.h"
#include "scene/lightnode/CUndoEntry.h"
#include "views/CCanvasView.h"
#include "views/CHdrCanvas.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QImage>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <new>

namespace
{
// How the armed allocations fail.
enum class eFailure
{
    // The one numbered tlFailAt.
    eOnce,
    // Every one from tlFailAt on.
    eLasting,
    // The one numbered tlFailAt, and the one numbered tlFailAgain after it.
    eOnceMore,
};

// The allocations of the thread that armed them are counted; those the failure names fail, or,
// with tbFailUnderHold, the first one while the canvas is held.
thread_local bool tbCounting = false;
thread_local long tlCount = 0;
thread_local long tlFailAt = 0;
thread_local eFailure teFailure = eFailure::eOnce;
thread_local long tlFailAgain = 0;
thread_local long tlAfterFailure = 0;
thread_local bool tbFailUnderHold = false;
thread_local bool tbFailed = false;
const CHdrCanvas* g_pCanvas = nullptr;
const CCanvasView* g_pCanvasView = nullptr;

class CArmedAllocations
{
public:
    CArmedAllocations(long failAt, eFailure failure, long failAgain, bool underHold)
    {
        tlCount = 0;
        tlFailAt = failAt;
        teFailure = failure;
        tlFailAgain = failAgain;
        tlAfterFailure = 0;
        tbFailUnderHold = underHold;
        tbFailed = false;
        tbCounting = true;
    }
    ~CArmedAllocations() { tbCounting = false; }
    CArmedAllocations(const CArmedAllocations&) = delete;
    CArmedAllocations& operator=(const CArmedAllocations&) = delete;
};
} // namespace

bool AllocationFailsNow(std::size_t)
{
    if (!tbCounting)
        return false;
    if (tbFailed)
    {
        ++tlAfterFailure;
        return teFailure == eFailure::eLasting ||
               (teFailure == eFailure::eOnceMore && tlAfterFailure == tlFailAgain);
    }
    ++tlCount;
    if (tlCount == tlFailAt || (tbFailUnderHold && g_pCanvas && !g_pCanvas->AreUpdatesEnabled()))
    {
        tbFailed = true;
        return true;
    }
    return false;
}

namespace
{
std::atomic<int> g_nCanvasRenders{0};
std::atomic<int> g_nNoMemoryBoxes{0};
std::atomic<int> g_nHostMaps{0};
std::atomic<int> g_nEmptyHostMaps{0};

// Whether the host's map is black: the map of a project without a background.
bool HostMapIsEmpty()
{
    const CLiveRenderData& map = g_pCanvasView->GetHostRenderData();
    const CCacheColour* pixels = map.GetImage();
    const long count = long(map.GetWidth()) * map.GetHeight();
    if (pixels == nullptr || count <= 0)
        return false;
    return std::all_of(pixels, pixels + count, [](const CCacheColour& pixel) {
        return pixel.r == 0.0f && pixel.g == 0.0f && pixel.b == 0.0f;
    });
}

void Collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    // Every map handed to the host goes through the controller's UpdateLiveData.
    if (text.startsWith("About to call UpdateLiveData"))
    {
        ++g_nHostMaps;
        if (g_pCanvasView && HostMapIsEmpty())
            ++g_nEmptyHostMaps;
    }
    else if (text.startsWith("CHdrCanvas::RenderComplete"))
        ++g_nCanvasRenders;
    else if (text.startsWith("ErrorDlg: ") && text.contains("memory"))
        ++g_nNoMemoryBoxes;
}

// Answers every message box as soon as it shows.
class CBoxCloser : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<CErrorDialog*>(watched))
                QMetaObject::invokeMethod(box, "slotOkButtonPressed", Qt::QueuedConnection);
        return false;
    }
};

class CRecordedDialogs final : public INodeDialogs
{
public:
    // The name of every duplicate.
    std::string GetText(const std::string&, const std::string&, const std::string&) override
    {
        return "Copy";
    }
    void ShowError(const std::string& text) override { m_vecErrors.push_back(text); }
    eChoice ChooseLight(const std::vector<CLightNodeBase*>&, CLightNodeBase*&) override
    {
        return eC_Cancelled;
    }
    std::vector<std::string> m_vecErrors;
};

// What a command may change, as text: the project's own text without the light ids (they count
// up with every light made), the undo history ('*' marks the current step, then its kind, 'f'
// when closed, 'u' when undone past the start), the modified mark, the file name and the
// current light (its place in the list, "-" for none, "gone" when not in the project).
struct CState
{
    std::string project;
    std::string history;
    bool modified = false;
    std::string file;
    std::string current;

    bool operator==(const CState& other) const
    {
        return project == other.project && history == other.history &&
               modified == other.modified && file == other.file && current == other.current;
    }
};

void PrintTo(const CState& state, std::ostream* out)
{
    *out << "lights " << QString::fromStdString(state.project).count("<nodetype>")
         << " history [" << state.history << "] modified " << state.modified << " file '"
         << state.file << "' current " << state.current;
}

// What a command works with.
struct CCommandContext
{
    CMainUI& controller;
    std::string otherText;
    std::string otherFile;
    // Copies of the two made before the command, which takes them: the command's allocations
    // are its own.
    std::string loadText;
    std::string openPath;
    std::string picturePath;
    eDllReturn hostCode = ZARIM_OK;
    // A small picture the host's background is made of.
    std::string picture;
};

struct SweepCommand
{
    const char* name;
    // Done after the base project's load, so that the command has its work.
    void (*prepare)(CMainUI&);
    void (*run)(CCommandContext&);
    // Where a command that changed nothing says so: the node commands' dialogs, the host's
    // answer, a message box.
    enum eTold
    {
        eT_Dialog,
        eT_Host,
        eT_Box
    } told;
};

void Nothing(CMainUI&) {}

void CreateRoundLight(CMainUI& controller)
{
    controller.slotMenuCreateNewRoundLight();
}

void CreateAndUndo(CMainUI& controller)
{
    controller.slotMenuCreateNewRoundLight();
    controller.slotMenuEditUndo();
}

void CreateSuperLight(CMainUI& controller)
{
    controller.slotMenuCreateNewSuperLight();
}

void CreateTwoLights(CMainUI& controller)
{
    controller.slotMenuCreateNewRoundLight();
    controller.slotMenuCreateNewRoundLight();
}

// A round light, and the preset "round" in the presets list: the built-in round light's record
// under a tags header.
void CreateRoundLightAndPreset(CMainUI& controller)
{
    controller.slotMenuCreateNewRoundLight();
    RUZOrAvaruziVazoridu& project = controller.GetCore().GetProjectSettings();
    if (project.LocatePreset("round") != nullptr)
        return;
    static QTemporaryDir folder;
    QFile source(":/res/presets/RoundLight.xml");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray body = source.readAll();
    body.remove(0, body.indexOf('\n') + 1);
    QFile preset(folder.filePath("round.xml"));
    ASSERT_TRUE(preset.open(QIODevice::WriteOnly));
    preset.write("<tags><tag>Test</tag><version>24</version></tags>\n" + body);
    preset.close();
    std::vector<std::string> paths{QFile::encodeName(preset.fileName()).toStdString()};
    ASSERT_TRUE(project.PopulatePresets(paths));
}

CSuperLightProperties& LightPanel(CMainUI& controller)
{
    return *dynamic_cast<CSuperLightNodeGuiHandler&>(*controller.GetNodeGuiHandler()).GetPanel();
}

// The picture a picture light's panel is given.
QString g_strPicture;

void CreateSuperLightAndPicture(CMainUI& controller)
{
    controller.slotMenuCreateNewSuperLight();
    static QTemporaryDir folder;
    if (g_strPicture.isEmpty())
    {
        g_strPicture = folder.filePath("picture.png");
        ASSERT_TRUE(QImage(4, 2, QImage::Format_RGB32).save(g_strPicture));
    }
}

// A light renamed: a change in place with its undo step.
void CreateAndRename(CMainUI& controller)
{
    controller.slotMenuCreateNewRoundLight();
    controller.slotMenuEditRename();
}

void CreateRenameAndUndo(CMainUI& controller)
{
    CreateAndRename(controller);
    controller.slotMenuEditUndo();
}

const SweepCommand kCommands[] = {
    {"Create round light", &Nothing,
     [](CCommandContext& c) { c.controller.slotMenuCreateNewRoundLight(); },
     SweepCommand::eT_Dialog},
    {"Create super light", &Nothing,
     [](CCommandContext& c) { c.controller.slotMenuCreateNewSuperLight(); },
     SweepCommand::eT_Dialog},
    {"Duplicate", &CreateRoundLight,
     [](CCommandContext& c) { c.controller.slotMenuEditDuplicate(); }, SweepCommand::eT_Dialog},
    {"Delete", &CreateRoundLight, [](CCommandContext& c) { c.controller.slotMenuEditDelete(); },
     SweepCommand::eT_Dialog},
    {"Undo", &CreateRoundLight, [](CCommandContext& c) { c.controller.slotMenuEditUndo(); },
     SweepCommand::eT_Dialog},
    {"Redo", &CreateAndUndo, [](CCommandContext& c) { c.controller.slotMenuEditRedo(); },
     SweepCommand::eT_Dialog},
    {"Undo a rename", &CreateAndRename,
     [](CCommandContext& c) { c.controller.slotMenuEditUndo(); }, SweepCommand::eT_Dialog},
    {"Redo a rename", &CreateRenameAndUndo,
     [](CCommandContext& c) { c.controller.slotMenuEditRedo(); }, SweepCommand::eT_Dialog},
    {"Project New", &Nothing, [](CCommandContext& c) { c.controller.slotMenuProjectNew(); },
     SweepCommand::eT_Dialog},
    {"Project Clear", &Nothing, [](CCommandContext& c) { c.controller.slotMenuProjectClear(); },
     SweepCommand::eT_Dialog},
    {"host background", &Nothing,
     [](CCommandContext& c) {
         std::string none;
         c.controller.slotZARIM_MSG_UPDATE_BACKGROUND(&c.hostCode, &none);
     },
     SweepCommand::eT_Host},
    {"host background picture", &Nothing,
     [](CCommandContext& c) {
         c.controller.slotZARIM_MSG_UPDATE_BACKGROUND(&c.hostCode, &c.picturePath);
     },
     SweepCommand::eT_Host},
    {"host NewProject", &CreateRoundLight,
     [](CCommandContext& c) {
         std::string none;
         c.controller.slotZARIM_MSG_NEW_PROJECT(&c.hostCode, eNewProjectDefaultGradient, &none);
     },
     SweepCommand::eT_Host},
    {"host LoadProject", &CreateRoundLight,
     [](CCommandContext& c) {
         c.controller.slotZARIM_MSG_LOAD_PROJECT(&c.hostCode, &c.loadText);
     },
     SweepCommand::eT_Host},
    {"Project Open", &CreateRoundLight,
     [](CCommandContext& c) { c.controller.LoadProject(std::move(c.openPath)); },
     SweepCommand::eT_Box},
    {"preset picked from the list", &CreateRoundLightAndPreset,
     [](CCommandContext& c) { c.controller.CreateNodeFromPreset(std::string("round")); },
     SweepCommand::eT_Dialog},
    {"preset dropped on the canvas", &CreateRoundLightAndPreset,
     [](CCommandContext& c) { c.controller.CreateNodeFromPreset("round", 1.0f, 2.0f); },
     SweepCommand::eT_Dialog},
    {"Rename", &CreateRoundLight, [](CCommandContext& c) { c.controller.slotMenuEditRename(); },
     SweepCommand::eT_Dialog},
    {"Convert to Uber Light", &CreateSuperLight,
     [](CCommandContext& c) { c.controller.slotMenuEditConvertToUberLight(); },
     SweepCommand::eT_Dialog},
    {"Arrange Bottom", &CreateTwoLights,
     [](CCommandContext& c) { c.controller.slotMenuEditArrangeBottom(); },
     SweepCommand::eT_Dialog},
    {"Light Off", &CreateRoundLight,
     [](CCommandContext& c) { c.controller.slotMenuEditLightOff(); }, SweepCommand::eT_Dialog},
    {"Solo All", &CreateRoundLight, [](CCommandContext& c) { c.controller.slotMenuEditSoloAll(); },
     SweepCommand::eT_Dialog},
    {"Lock", &CreateRoundLight, [](CCommandContext& c) { c.controller.slotMenuEditLock(); },
     SweepCommand::eT_Dialog},
    {"Lock All", &CreateRoundLight, [](CCommandContext& c) { c.controller.slotMenuEditLockAll(); },
     SweepCommand::eT_Dialog},
    {"Set Not Pickable", &CreateRoundLight,
     [](CCommandContext& c) { c.controller.slotMenuEditSetLightNotPickable(); },
     SweepCommand::eT_Dialog},
    {"keyboard move", &CreateRoundLight,
     [](CCommandContext& c) { c.controller.slotCanvas_move_node_left(); },
     SweepCommand::eT_Dialog},
    {"key Create Ellipse", &Nothing, [](CCommandContext& c) { c.controller.slotMasterEvent(2); },
     SweepCommand::eT_Dialog},
    {"key Delete", &CreateRoundLight,
     [](CCommandContext& c) { c.controller.slotNodelist_delete_node(); }, SweepCommand::eT_Dialog},
    {"panel override box", &CreateSuperLight,
     [](CCommandContext& c) { LightPanel(c.controller).GetActiveBox(0)->click(); },
     SweepCommand::eT_Dialog},
    {"panel picture change", &CreateSuperLightAndPicture,
     [](CCommandContext& c) {
         emit LightPanel(c.controller).GetImagePanel(0)->GetPathField()->itemTexturePathChanged(
             g_strPicture);
     },
     SweepCommand::eT_Dialog},
    {"host PositionLight", &CreateRoundLight,
     [](CCommandContext& c) {
         c.controller.slotZARIM_MSG_POSITION_LIGHT(&c.hostCode, 0.3f, 0.4f);
     },
     SweepCommand::eT_Host},
    {"host SetSettings", &Nothing,
     [](CCommandContext& c) {
         // Made at the first run, which fails nothing.
         static std::string text = "<?xml version=\"1.0\"?>\n<ZARIMSettings>\n<ZARIMSetting>"
                                   "render_parameter_override,pr_output_filename,/maps/set.exr"
                                   "</ZARIMSetting>\n</ZARIMSettings>\n";
         c.controller.slotZARIM_MSG_SET_SETTINGS(&c.hostCode, &text);
     },
     SweepCommand::eT_Host},
};

// Tried allocations of a command that makes count of them: every one, or most of them spread
// evenly from the first to the last.
std::vector<long> Tried(long count, long most)
{
    std::vector<long> tried;
    for (long i = 0; i < std::min(count, most); ++i)
        tried.push_back(count <= most ? i + 1 : 1 + i * (count - 1) / (most - 1));
    return tried;
}

const char* Name(eFailure failure)
{
    switch (failure)
    {
    case eFailure::eOnce:
        return "once";
    case eFailure::eLasting:
        return "lasting";
    case eFailure::eOnceMore:
        return "once more on the way back";
    }
    return "";
}

class ProjectMemoryTest : public ProjectTest
{
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        m_previous = qInstallMessageHandler(&Collect);
        qApp->installEventFilter(&m_closer);
        CMainUI& controller = Controller();
        controller.SetNodeDialogs(&m_dialogs);
        controller.StartupGui();
        g_pCanvasView = controller.GetCanvasView();
        g_pCanvas = controller.GetCanvasView()->GetCanvas();
        m_strBase = MadeProject(1);
        m_context = std::make_unique<CCommandContext>(
            CCommandContext{controller, MadeProject(3), FilePath("other.Qmb"), "", "", "",
                            ZARIM_OK, FilePath("plate.hdr")});
        QFile file(QFile::decodeName(m_context->otherFile.c_str()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const qint64 size = static_cast<qint64>(m_context->otherText.size() + 1);
        ASSERT_EQ(file.write(m_context->otherText.c_str(), size), size);
        // A Radiance picture of 4 x 2 grey pixels, its scanlines flat.
        QFile picture(QFile::decodeName(m_context->picture.c_str()));
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        QByteArray bytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 4\n");
        for (int pixel = 0; pixel < 8; ++pixel)
            bytes.append("\x80\x80\x80\x81", 4);
        ASSERT_EQ(picture.write(bytes), bytes.size());
    }

    void TearDown() override
    {
        SettleCanvas();
        g_pCanvas = nullptr;
        g_pCanvasView = nullptr;
        qApp->removeEventFilter(&m_closer);
        qInstallMessageHandler(m_previous);
        ProjectTest::TearDown();
    }

    // A gradient background and pictures image backgrounds, as text, as it is once loaded: the
    // render view's model read, which ends after the load, names the model in the project.
    std::string MadeProject(int pictures)
    {
        CMainUI& controller = Controller();
        controller.ResetProject(false, false, false);
        controller.CreateInitialGradientBackground();
        for (int picture = 0; picture < pictures; ++picture)
            controller.CreateInitialImageBackground("");
        std::string text;
        EXPECT_TRUE(Project().WriteProjectText(text));
        eDllReturn code = ZARIM_CRITICAL_INTERNAL_ERR;
        controller.slotZARIM_MSG_LOAD_PROJECT(&code, &text);
        EXPECT_EQ(code, ZARIM_OK);
        CGlowvexController* renderer = controller.GetGlowvexController();
        EXPECT_TRUE(QTest::qWaitFor([renderer] { return !renderer->IsModelLoading(); }, 60000));
        EXPECT_TRUE(Project().WriteProjectText(text));
        return text;
    }

    // The base project as the host loads it (no file, no history, not modified), then the
    // command's preparation.
    void Prepare(const SweepCommand& command)
    {
        std::string text = m_strBase;
        eDllReturn code = ZARIM_CRITICAL_INTERNAL_ERR;
        Controller().slotZARIM_MSG_LOAD_PROJECT(&code, &text);
        ASSERT_EQ(code, ZARIM_OK);
        command.prepare(Controller());
        Again();
    }

    // Ready for the command again, from the project as it is, once the render view has read
    // its model (a way back that returns to another model reads it again): commands that take
    // the render view's camera find it settled.
    void Again()
    {
        CGlowvexController* renderer = Controller().GetGlowvexController();
        EXPECT_TRUE(QTest::qWaitFor([renderer] { return !renderer->IsModelLoading(); }, 60000));
        m_dialogs.m_vecErrors.clear();
        g_nNoMemoryBoxes = 0;
        m_context->hostCode = ZARIM_OK;
        m_context->loadText = m_context->otherText;
        m_context->openPath = m_context->otherFile;
        m_context->picturePath = m_context->picture;
    }

    // Runs the command with the allocations failure names failing from the one numbered failAt
    // (0: none), or the first under a canvas hold; false when the failure left the command, as
    // an event the application then drops. The command's allocations in count, those after the
    // first failure in after.
    bool Run(const SweepCommand& command, long failAt, eFailure failure, long failAgain,
             bool underHold, long& count, long* after = nullptr)
    {
        bool answered = true;
        {
            const CArmedAllocations armed(failAt, failure, failAgain, underHold);
            try
            {
                command.run(*m_context);
            }
            catch (const std::bad_alloc&)
            {
                answered = false;
            }
            count = tlCount;
            if (after)
                *after = tlAfterFailure;
        }
        // The views catch up as the event loop runs.
        QCoreApplication::processEvents();
        return answered;
    }

    bool Run(const SweepCommand& command, long failAt, bool underHold, long& count)
    {
        return Run(command, failAt, eFailure::eOnce, 0, underHold, count);
    }

    // The light list's rows, top down, are the project's lights from the last; the current row
    // and the canvas's light are the current light.
    ::testing::AssertionResult ViewsShowTheProject()
    {
        CMainUI& controller = Controller();
        QDockWidget* dock = controller.GetDock("Light List");
        auto* scroll = dock ? qobject_cast<QScrollArea*>(dock->widget()) : nullptr;
        CLightNodeListBox* list =
            scroll ? scroll->widget()->findChild<CLightNodeListBox*>() : nullptr;
        if (list == nullptr)
            return ::testing::AssertionFailure() << "no light list";
        std::vector<CLightNodeBase*> lights = Project().GetLightNodes();
        std::reverse(lights.begin(), lights.end());
        if (list->GetNodesFromTop() != lights)
            return ::testing::AssertionFailure()
                   << "the list shows " << list->GetNodesFromTop().size() << " rows of "
                   << lights.size() << " lights";
        CLightNodeBase* current = controller.GetCurrentNode();
        if (current != nullptr && list->GetCurrentItemNode() != current)
            return ::testing::AssertionFailure() << "the list's current row is another light";
        if (g_pCanvas->GetCurrentlySelectedNode() != current)
            return ::testing::AssertionFailure() << "the canvas shows another current light";
        return ::testing::AssertionSuccess();
    }

    // Whether the person or the host was told that there was no memory.
    bool Told(const SweepCommand& command)
    {
        switch (command.told)
        {
        case SweepCommand::eT_Dialog:
            return std::any_of(m_dialogs.m_vecErrors.begin(), m_dialogs.m_vecErrors.end(),
                               [](const std::string& e) { return e.find("memory") != e.npos; });
        case SweepCommand::eT_Host:
            return m_context->hostCode == ZARIM_FAILED;
        case SweepCommand::eT_Box:
            // Logged as raised; the box itself waits for the event loop.
            return g_nNoMemoryBoxes > 0;
        }
        return false;
    }

    CState State()
    {
        CState state;
        std::string text;
        EXPECT_TRUE(Project().WriteProjectText(text));
        state.project = QString::fromStdString(text)
                            .replace(QRegularExpression("<nodeid>\\s*\\d+\\s*</nodeid>"), "")
                            .toStdString();
        const CLightCore& core = Controller().GetCore();
        for (const CUndoEntry* entry = core.GetUndoHistory(); entry; entry = entry->m_pNext)
        {
            state.history += entry == core.GetCurrentUndoNode() ? "*" : " ";
            state.history += std::to_string(entry->m_eType);
            state.history += entry->m_bFinalised ? "f" : "-";
            state.history += entry->m_bUndonePastStart ? "u" : "";
        }
        state.modified = Controller().IsProjectModified();
        state.file = Controller().GetCurrentProjectFile();
        const std::vector<CLightNodeBase*>& lights = Project().GetLightNodes();
        const CLightNodeBase* current = Controller().GetCurrentNode();
        const auto at = std::find(lights.begin(), lights.end(), current);
        state.current = current == nullptr  ? "-"
                        : at == lights.end() ? "gone"
                                             : std::to_string(at - lights.begin());
        return state;
    }

    void SettleCanvas()
    {
        CRenderManager& manager = Controller().GetCanvasRenderManager();
        EXPECT_TRUE(QTest::qWaitFor(
            [&manager] { return !manager.IsBusy() && manager.GetQueueLength() == 0; }, 60000));
    }

    // The canvas renders a light made from the Create menu.
    bool CanvasRendersTheNextChange()
    {
        SettleCanvas();
        g_nCanvasRenders = 0;
        Controller().slotMenuCreateNewRoundLight();
        return QTest::qWaitFor([] { return g_nCanvasRenders > 0; }, 60000);
    }

    bool AnswersAHost()
    {
        std::string text;
        eDllReturn code = ZARIM_CRITICAL_INTERNAL_ERR;
        Controller().slotZARIM_MSG_SAVE_PROJECT(&code, &text);
        return !CHostRequestHold::IsHeld() && code == ZARIM_OK && !text.empty();
    }

    CRecordedDialogs m_dialogs;
    CBoxCloser m_closer;
    QtMessageHandler m_previous = nullptr;
    std::string m_strBase;
    std::unique_ptr<CCommandContext> m_context;
};
} // namespace

TEST_F(ProjectMemoryTest, EveryAllocationOfEveryCommandFailsInTurnAndTheProjectStaysWhole)
{
    for (const SweepCommand& command : kCommands)
    {
        SCOPED_TRACE(command.name);
        Prepare(command);
        const CState before = State();
        long count = 0;
        ASSERT_TRUE(Run(command, 0, false, count));
        const CState after = State();
        ASSERT_FALSE(after == before) << "the command changes nothing";
        g_nEmptyHostMaps = 0;
        // A point where a single failure took the command back: its way back is swept too.
        long wayBackFrom = 0;
        long wayBack = 0;
        // A shortage that lasts past the command reaches the widget toolkit's own code, which
        // does not survive it: here failures come once; lasting ones are tried on the project.
        for (const eFailure failure : {eFailure::eOnce, eFailure::eOnceMore})
        {
            SCOPED_TRACE(Name(failure));
            int kept = 0;
            int whole = 0;
            const std::vector<long> tried =
                failure == eFailure::eOnceMore ? Tried(wayBack, 20)
                                               : Tried(count, failure == eFailure::eOnce ? 50 : 25);
            // A command that changed nothing runs again from where it left the project, as the
            // person or the host would run it next; after a whole one the project is made again.
            bool again = false;
            for (const long point : tried)
            {
                SCOPED_TRACE(point);
                if (again)
                    Again();
                else
                    Prepare(command);
                long made = 0;
                long afterFailure = 0;
                const bool answered =
                    failure == eFailure::eOnceMore
                        ? Run(command, wayBackFrom, failure, point, false, made)
                        : Run(command, point, failure, 0, false, made, &afterFailure);
                const CState state = State();
                again = state == before;
                if (again)
                {
                    ++kept;
                    // A person's command may be dropped before it touched anything (its dialog);
                    // a load and a host's request always answer. A failure that goes on leaves
                    // no memory to say so but to the host.
                    if (!answered)
                    {
                        EXPECT_EQ(command.told, SweepCommand::eT_Dialog) << "dropped";
                    }
                    else if (failure == eFailure::eOnce ||
                             command.told == SweepCommand::eT_Host)
                    {
                        EXPECT_TRUE(Told(command));
                    }
                    if (failure == eFailure::eOnce && answered && afterFailure > wayBack)
                    {
                        wayBackFrom = point;
                        wayBack = afterFailure;
                    }
                }
                else
                {
                    ++whole;
                    EXPECT_TRUE(answered) << "dropped after a change";
                    EXPECT_EQ(state, after);
                }
                EXPECT_TRUE(g_pCanvas->AreUpdatesEnabled());
                // Told on the event loop's next turn.
                if (!QTest::qWaitFor([this] { return bool(ViewsShowTheProject()); }, 5000))
                {
                    EXPECT_TRUE(ViewsShowTheProject());
                }
                if (HasFailure())
                    break;
            }
            std::cout << "sweep " << command.name << ", " << Name(failure) << ": "
                      << (failure == eFailure::eOnceMore ? wayBack : count) << " allocations, "
                      << tried.size() << " tried (" << kept << " as before, " << whole
                      << " whole)" << std::endl;
            if (HasFailure())
                return;
        }
        EXPECT_TRUE(QTest::qWaitFor([] { return CErrorDialog::QueuedBoxCount() == 0; }));
        EXPECT_TRUE(CanvasRendersTheNextChange());
        EXPECT_TRUE(AnswersAHost());
        std::cout << "sweep " << command.name << ": " << g_nEmptyHostMaps
                  << " maps of an emptied project" << std::endl;
        if (HasFailure())
            return;
    }
}

// The first allocation while a command holds the canvas fails: the hold goes with the command,
// which leaves no light behind, and the next command's change is rendered.
TEST_F(ProjectMemoryTest, ACommandThatFailsUnderACanvasHoldLetsTheCanvasRenderTheNextChange)
{
    int held = 0;
    for (const SweepCommand& command : kCommands)
    {
        SCOPED_TRACE(command.name);
        Prepare(command);
        const CState before = State();
        long made = 0;
        Run(command, 0, true, made);
        if (!tbFailed)
            continue;
        ++held;
        EXPECT_EQ(State(), before);
        EXPECT_TRUE(g_pCanvas->AreUpdatesEnabled());
        EXPECT_TRUE(CanvasRendersTheNextChange());
    }
    EXPECT_GE(held, 4);
}
