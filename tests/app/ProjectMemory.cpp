// The commands that change the project, run again and again in a program whose operator new
// fails on request, the Nth allocation of the command's (GUI) thread failing for every N up to
// the command's own count (a few hundred spread evenly over a longer count): afterwards the project is the one before the command or the command's whole
// result, with the undo history, the modified mark and the file name that go with it; nothing
// holds the canvas, it renders the next change, and the studio answers a host.
#include "ProjectFixture.h"
#include "../support/FailingOperatorNew.h"

#include "app/INodeDialogs.h"
#include "kit/CErrorDialog.h"
#include "kit/CHostRequestHold.h"
#include "kit/CZarimTexturePath.h"
#include "panels/CSLImageProps.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "panels/CSuperLightProperties.h"
#include "render/CGlowvexController.h"
#include "render/CRenderManager.h"
#include "scene/lightnode/CUndoEntry.h"
#include "views/CCanvasView.h"
#include "views/CHdrCanvas.h"

#include <QCheckBox>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <new>

namespace
{
// The allocations of the thread that armed them are counted; the one numbered tlFailAt fails,
// or, with tbFailUnderHold, the first one while the canvas is held. One failure a run.
thread_local bool tbCounting = false;
thread_local long tlCount = 0;
thread_local long tlFailAt = 0;
thread_local bool tbFailUnderHold = false;
thread_local bool tbFailed = false;
const CHdrCanvas* g_pCanvas = nullptr;

class CArmedAllocations
{
public:
    CArmedAllocations(long failAt, bool underHold)
    {
        tlCount = 0;
        tlFailAt = failAt;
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
    if (!tbCounting || tbFailed)
        return false;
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

void Collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (text.startsWith("CHdrCanvas::RenderComplete"))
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
// when closed, 'u' when undone past the start), the modified mark and the file name.
struct CState
{
    std::string project;
    std::string history;
    bool modified = false;
    std::string file;

    bool operator==(const CState& other) const
    {
        return project == other.project && history == other.history &&
               modified == other.modified && file == other.file;
    }
};

void PrintTo(const CState& state, std::ostream* out)
{
    *out << "lights " << QString::fromStdString(state.project).count("<nodetype>")
         << " history [" << state.history << "] modified " << state.modified << " file '"
         << state.file << "'";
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
    eDllReturn hostCode = ZARIM_OK;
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

// Tried allocations of a command that makes count of them: every one, or a few hundred spread
// evenly from the first to the last.
std::vector<long> Tried(long count)
{
    const long most = 240;
    std::vector<long> tried;
    for (long i = 0; i < std::min(count, most); ++i)
        tried.push_back(count <= most ? i + 1 : 1 + i * (count - 1) / (most - 1));
    return tried;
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
        g_pCanvas = controller.GetCanvasView()->GetCanvas();
        m_strBase = MadeProject(1);
        m_context = std::make_unique<CCommandContext>(
            CCommandContext{controller, MadeProject(3), FilePath("other.Qmb"), "", ""});
        QFile file(QFile::decodeName(m_context->otherFile.c_str()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const qint64 size = static_cast<qint64>(m_context->otherText.size() + 1);
        ASSERT_EQ(file.write(m_context->otherText.c_str(), size), size);
    }

    void TearDown() override
    {
        SettleCanvas();
        g_pCanvas = nullptr;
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

    // Ready for the command again, from the project as it is.
    void Again()
    {
        m_dialogs.m_vecErrors.clear();
        g_nNoMemoryBoxes = 0;
        m_context->hostCode = ZARIM_OK;
        m_context->loadText = m_context->otherText;
        m_context->openPath = m_context->otherFile;
    }

    // Runs the command with the allocation numbered failAt failing (0: none) or the first under
    // a canvas hold; false when the failure left the command, as an event the application then
    // drops. The command's allocations in count.
    bool Run(const SweepCommand& command, long failAt, bool underHold, long& count)
    {
        const CArmedAllocations armed(failAt, underHold);
        try
        {
            command.run(*m_context);
        }
        catch (const std::bad_alloc&)
        {
            count = tlCount;
            return false;
        }
        count = tlCount;
        return true;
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
        int kept = 0;
        int whole = 0;
        const std::vector<long> tried = Tried(count);
        // A command that changed nothing runs again from where it left the project, as the
        // person or the host would run it next; after a whole one the project is made again.
        bool again = false;
        for (const long failAt : tried)
        {
            SCOPED_TRACE(failAt);
            if (again)
                Again();
            else
                Prepare(command);
            long made = 0;
            const bool answered = Run(command, failAt, false, made);
            const CState state = State();
            again = state == before;
            if (again)
            {
                ++kept;
                // A person's command may be dropped before it touched anything (its dialog); a
                // load and a host's request always answer.
                if (answered)
                    EXPECT_TRUE(Told(command));
                else
                    EXPECT_EQ(command.told, SweepCommand::eT_Dialog) << "dropped";
            }
            else
            {
                ++whole;
                EXPECT_TRUE(answered) << "dropped after a change";
                EXPECT_EQ(state, after);
            }
            EXPECT_TRUE(g_pCanvas->AreUpdatesEnabled());
            if (HasFailure())
                break;
        }
        EXPECT_TRUE(QTest::qWaitFor([] { return CErrorDialog::QueuedBoxCount() == 0; }));
        EXPECT_TRUE(CanvasRendersTheNextChange());
        EXPECT_TRUE(AnswersAHost());
        std::cout << "sweep " << command.name << ": " << count << " allocations, "
                  << tried.size() << " tried, " << tried.size() << " states checked (" << kept
                  << " as before, " << whole << " whole)" << std::endl;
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
