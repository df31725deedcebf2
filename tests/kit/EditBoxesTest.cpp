/*
 * Drives the numeric and text edit boxes with simulated keys and focus changes, counts their
 * signals with QSignalSpy, and checks how the widget group places its children. The helpers build
 * a started box on the heap; a test then either holds it in a unique_ptr or passes it to
 * FocusWindow, whose window becomes its owner. Focus tests end an edit by Return or by LeaveBox,
 * since these are the two ways a box reports. The text box finds the application through the
 * global pointer gpGlobalData, which GlobalDataScope points at a recording fake for the length of
 * one test.
 */
#include "core/ZarimDllTypes.h"
#include "kit/CDummySettings.h"
#include "kit/CEditBox.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CZarimWidgetGroup.h"
#include "kit/IGlobalData.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <utility>
#include <vector>

namespace {

// The controller's rule: undo and redo stay with the text box, every other key is offered on.
class FakeGlobalData final : public IGlobalData
{
public:
    void GetApplicationDirectory(std::string& path) const override { path = "/"; }
    void SetCurrentProjectAsDirty() override {}
    // Logs the question before answering, so a refused key still shows in m_asked. The modifiers
    // are tested as a bit mask: Ctrl+Z is refused, and so is Ctrl+Shift+Z, while a plain Z is
    // accepted.
    bool CanEditBoxProcessGlobalKeyEvent(unsigned modifiers, unsigned key) override
    {
        m_asked.emplace_back(modifiers, key);
        return !(key == Qt::Key_Z && (modifiers & Qt::ControlModifier));
    }
    void GlobalKeyEvent(unsigned modifiers, unsigned key) override
    {
        m_handled.emplace_back(modifiers, key);
    }
    int GetRenderThreadCount() const override { return 1; }
    bool DraggingMouse() const override { return false; }
    void SetDraggingNodeOnCanvas(bool) override {}
    unsigned GetCurrentlyLoadedProjectVersion() override { return 0; }
    eDllReturn UpdateLiveData(const CLiveRenderData&, const CLiveRenderData&) override
    {
        return ZARIM_FAILED;
    }
    bool GetApplicationName(char*, int) override { return false; }
    bool GetApplicationName(std::string&) override { return false; }
    IZarimSettings& GetSettingsInterface() override { return scDummySettings; }
    eSettingType QueryAttribute(eSettingName, std::string&) const override { return eST_Failed; }
    eSettingType QueryAttribute(eSettingName, unsigned&) const override { return eST_Failed; }
    eSettingType QueryAttribute(eSettingName, float&) const override { return eST_Failed; }
    eSettingType GetDefaultAttribute(eSettingName, std::string&) const override
    {
        return eST_Failed;
    }
    eSettingType GetDefaultAttribute(eSettingName, unsigned&) const override { return eST_Failed; }
    eSettingType GetDefaultAttribute(eSettingName, float&) const override { return eST_Failed; }

    // Keys the box asked about, as (modifiers, key). A key found here but not in m_handled was
    // refused.
    std::vector<std::pair<unsigned, unsigned>> m_asked;
    std::vector<std::pair<unsigned, unsigned>> m_handled;
};

// Points gpGlobalData at a fake and sets it back to null, not to the former value, so scopes must
// not be nested. Declare the fake before the scope, so that the pointer is cleared before the fake
// is destroyed.
class GlobalDataScope
{
public:
    explicit GlobalDataScope(IGlobalData* data) { gpGlobalData = data; }
    ~GlobalDataScope() { gpGlobalData = nullptr; }
};

// A shown, active window holding the box under test and a second field to move focus to.
class FocusWindow
{
public:
    // Reparenting makes m_window the owner of the box, so the box must come from new and must not
    // also sit in a unique_ptr. It is done before show(), because a widget given a new parent is
    // hidden until it is shown again, here along with the window.
    explicit FocusWindow(QWidget* box)
    {
        box->setParent(&m_window);
        m_other = new QLineEdit(&m_window);
        // Below the box under test: a 20 pixel high box at y = 6 ends at 26, clear of 40.
        m_other->move(0, 40);
        m_window.resize(200, 80);
        m_window.show();
        m_window.activateWindow();
        // Keyboard focus is granted only in the active window, so hasFocus() would fail without
        // this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
        box->setFocus();
        EXPECT_TRUE(box->hasFocus());
    }
    void LeaveBox()
    {
        m_other->setFocus();
        EXPECT_TRUE(m_other->hasFocus());
    }

    QWidget m_window;
    QLineEdit* m_other;
};

// Builds a wrapping box from 0 to 359.99 with two decimals and a step of 1, started at 90. The
// caller owns it, as it has no parent yet.
CFloatingPointEditBox* MakeAngleBox()
{
    auto* box = new CFloatingPointEditBox(nullptr, QPoint(5, 6), 0.0f, 359.99f, 2, 1.0f,
                                          "Angle", true);
    box->Startup(90.0f);
    return box;
}

TEST(FloatingPointEditBoxTest, ConstructionSetsRangeSizeAndPosition)
{
    std::unique_ptr<CFloatingPointEditBox> box(MakeAngleBox());
    EXPECT_EQ(box->size(), QSize(70, 20));
    EXPECT_EQ(box->pos(), QPoint(5, 6));
    EXPECT_DOUBLE_EQ(box->minimum(), 0.0);
    // 359.99f is not exactly 359.99. The comparison at double precision holds because the spin box
    // rounds its limits to its two decimals.
    EXPECT_DOUBLE_EQ(box->maximum(), 359.99);
    EXPECT_EQ(box->decimals(), 2);
    EXPECT_TRUE(box->wrapping());
    EXPECT_EQ(box->toolTip(), "Angle");
    EXPECT_FLOAT_EQ(box->GetValue(), 90.0f);

    CFloatingPointEditBox plain(-1.0f, 1.0f, 3, 0.1f, nullptr);
    EXPECT_EQ(plain.size(), QSize(70, 20));
    EXPECT_FALSE(plain.wrapping());
    EXPECT_TRUE(plain.toolTip().isEmpty());
}

TEST(FloatingPointEditBoxTest, SilentSettersRaiseNoSignal)
{
    std::unique_ptr<CFloatingPointEditBox> box(MakeAngleBox());
    QSignalSpy updated(box.get(), &CFloatingPointEditBox::itemEditBoxUpdated);
    QSignalSpy complete(box.get(), &CFloatingPointEditBox::itemEditBoxEditComplete);

    struct Case
    {
        const char* name;
        // A member pointer lets one loop run the three setters over the same box, each case
        // starting from the value the last one left.
        void (CFloatingPointEditBox::*setter)(float);
        float input;
        double expected;
    };
    // Wrapping shifts by the width of the range, 359.99, and not by 360: 370 - 359.99 = 10.01 and
    // -10 + 359.99 = 349.99. Clamping stops at the nearer limit instead.
    const Case cases[] = {
        {"SetValue", &CFloatingPointEditBox::SetValue, 12.5f, 12.5},
        {"SetValueClamped high", &CFloatingPointEditBox::SetValueClamped, 500.0f, 359.99},
        {"SetValueClamped low", &CFloatingPointEditBox::SetValueClamped, -1.0f, 0.0},
        {"SetValueWrapped high", &CFloatingPointEditBox::SetValueWrapped, 370.0f, 10.01},
        {"SetValueWrapped low", &CFloatingPointEditBox::SetValueWrapped, -10.0f, 349.99},
        {"SetValueWrapped inside", &CFloatingPointEditBox::SetValueWrapped, 45.0f, 45.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (box.get()->*c.setter)(c.input);
        EXPECT_DOUBLE_EQ(box->value(), c.expected);
    }
    // Startup sets a value too and must be just as silent. The spies have been listening since
    // before the first case, so the zero counts below cover the whole test.
    EXPECT_TRUE(box->Startup(33.0f));
    EXPECT_DOUBLE_EQ(box->value(), 33.0);
    EXPECT_EQ(updated.count(), 0);
    EXPECT_EQ(complete.count(), 0);
}

TEST(FloatingPointEditBoxTest, UserEditsRaiseOneUpdateEach)
{
    auto* box = MakeAngleBox();
    FocusWindow window(box);
    QSignalSpy updated(box, &CFloatingPointEditBox::itemEditBoxUpdated);

    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(box->value(), 91.0);
    EXPECT_EQ(updated.count(), 1);

    // Selects the text so that the 7 replaces it instead of joining the digits already there. The
    // count going from 1 to 2 also shows that selecting raises no update.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "7");
    EXPECT_DOUBLE_EQ(box->value(), 7.0);
    EXPECT_EQ(updated.count(), 2);
}

TEST(FloatingPointEditBoxTest, StepsAlwaysReport)
{
    std::unique_ptr<CFloatingPointEditBox> box(MakeAngleBox());
    QSignalSpy updated(box.get(), &CFloatingPointEditBox::itemEditBoxUpdated);
    // Three steps from 90 go to 91, 90 and 89, with one report for each call although no user
    // input is involved.
    box->StepUp();
    EXPECT_DOUBLE_EQ(box->value(), 91.0);
    box->StepDown();
    box->StepDown();
    EXPECT_DOUBLE_EQ(box->value(), 89.0);
    EXPECT_EQ(updated.count(), 3);
}

TEST(FloatingPointEditBoxTest, StepOnASuppressedBoxOnlyReports)
{
    std::unique_ptr<CFloatingPointEditBox> box(MakeAngleBox());
    QSignalSpy updated(box.get(), &CFloatingPointEditBox::itemEditBoxUpdated);
    // The box is suppressed while a programmatic set runs.
    bool stepped = false;
    // valueChanged fires inside SetValue, so StepUp is called while the box is still suppressed.
    // The value must stay 5 and not become 6, yet the step still reports once. The flag keeps the
    // handler from stepping again if it is re-entered.
    QObject::connect(box.get(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), [&] {
        if (!stepped) {
            stepped = true;
            box->StepUp();
        }
    });
    box->SetValue(5.0f);
    EXPECT_TRUE(stepped);
    EXPECT_DOUBLE_EQ(box->value(), 5.0);
    EXPECT_EQ(updated.count(), 1);
}

TEST(FloatingPointEditBoxTest, ReturnAlwaysCompletesTheEdit)
{
    auto* box = MakeAngleBox();
    FocusWindow window(box);
    QSignalSpy complete(box, &CFloatingPointEditBox::itemEditBoxEditComplete);

    // The value is still 90 here: Return and the keypad's Enter complete the edit even when
    // nothing was changed.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(complete.count(), 1);
    QTest::keyClick(box, Qt::Key_Enter);
    EXPECT_EQ(complete.count(), 2);

    // A change reported by Return is not reported again when the focus leaves.
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(complete.count(), 3);
    window.LeaveBox();
    EXPECT_EQ(complete.count(), 3);
}

TEST(FloatingPointEditBoxTest, LeavingCompletesOnlyAfterAChange)
{
    auto* box = MakeAngleBox();
    FocusWindow window(box);
    QSignalSpy complete(box, &CFloatingPointEditBox::itemEditBoxEditComplete);

    // No change yet, so leaving is silent. Stepping down to 89 makes the next leave report once,
    // and that report uses up the change: the third visit changes nothing and the count stays at
    // 1.
    window.LeaveBox();
    EXPECT_EQ(complete.count(), 0);

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    window.LeaveBox();
    EXPECT_EQ(complete.count(), 1);

    box->setFocus();
    window.LeaveBox();
    EXPECT_EQ(complete.count(), 1);
}

// Returns a started text box without a parent; the caller must own it or give it to a FocusWindow.
CEditBox* MakeTextBox(const char* toolTip = "Name")
{
    auto* box = new CEditBox(nullptr, QPoint(3, 4), toolTip);
    EXPECT_TRUE(box->Startup());
    return box;
}

TEST(EditBoxTest, StartupSetsSizeAndFont)
{
    std::unique_ptr<CEditBox> box(MakeTextBox());
    EXPECT_EQ(box->size(), QSize(70, 20));
    EXPECT_EQ(box->pos(), QPoint(3, 4));
    EXPECT_EQ(box->font().family(), "Tahoma");
    EXPECT_EQ(box->font().pixelSize(), 11);

    // Startup is not called here, so the size and the default position must come from the
    // constructor.
    CEditBox bare(nullptr);
    EXPECT_EQ(bare.pos(), QPoint(0, 0));
    EXPECT_EQ(bare.size(), QSize(70, 20));
}

TEST(EditBoxTest, TypingThenReturnReportsOnce)
{
    auto* box = MakeTextBox();
    FocusWindow window(box);
    QSignalSpy updated(box, &CEditBox::itemEditBoxUpdated);

    // Unlike the numeric box, the text box reports nothing on Return while no typed text is
    // pending.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(updated.count(), 0);

    QTest::keyClicks(box, "lamp");
    EXPECT_EQ(updated.count(), 0);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(updated.count(), 1);
    // Return has already reported "lamp", so losing the focus must not report it a second time.
    window.LeaveBox();
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(box->text(), "lamp");

    box->setFocus();
    QTest::keyClicks(box, "s");
    window.LeaveBox();
    EXPECT_EQ(updated.count(), 2);
}

TEST(EditBoxTest, DisplayStringDiscardsThePendingReport)
{
    auto* box = MakeTextBox();
    FocusWindow window(box);
    QSignalSpy updated(box, &CEditBox::itemEditBoxUpdated);

    QTest::keyClicks(box, "typed");
    // Setting the text from code replaces "typed" and drops its pending report. Both ways of
    // ending an edit follow, and neither may signal.
    box->SetDisplayString("set");
    QTest::keyClick(box, Qt::Key_Return);
    window.LeaveBox();
    EXPECT_EQ(updated.count(), 0);
    EXPECT_EQ(box->text(), "set");
}

TEST(EditBoxTest, KeysAreOfferedToTheGlobalHandlingAfterTheBox)
{
    // The order matters on the way out: the window deletes the box first, then the scope clears
    // the pointer, and the fake goes last.
    FakeGlobalData global;
    GlobalDataScope scope(&global);
    auto* box = MakeTextBox();
    FocusWindow window(box);

    QTest::keyClick(box, Qt::Key_A);
    EXPECT_EQ(box->text(), "a");
    // A click is a press and a release, but one entry is expected, so the key is offered once.
    ASSERT_EQ(global.m_handled.size(), 1u);
    EXPECT_EQ(global.m_handled[0], std::make_pair(0u, unsigned(Qt::Key_A)));

    // QTest presses the modifier key itself first; it is offered like any other key.
    QTest::keyClick(box, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(global.m_handled.back(),
              std::make_pair(unsigned(Qt::ShiftModifier), unsigned(Qt::Key_Up)));

    // Undo is refused by the controller and acts on the text, ahead of any application shortcut.
    QShortcut appUndo(QKeySequence(Qt::CTRL + Qt::Key_Z), &window.m_window);
    QSignalSpy shortcutFired(&appUndo, &QShortcut::activated);
    const auto undo = std::make_pair(unsigned(Qt::ControlModifier), unsigned(Qt::Key_Z));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(shortcutFired.count(), 0);
    EXPECT_EQ(global.m_asked.back(), undo);
    EXPECT_NE(global.m_handled.back(), undo);
}

TEST(EditBoxTest, KeysWorkWithoutAController)
{
    // No scope is set up, so this relies on gpGlobalData being null, as the scope's destructor
    // leaves it. Typing must still reach the text.
    auto* box = MakeTextBox();
    FocusWindow window(box);
    QTest::keyClicks(box, "ok");
    EXPECT_EQ(box->text(), "ok");
}

TEST(EditBoxTest, ShowsItsOwnToolTip)
{
    std::unique_ptr<CEditBox> box(MakeTextBox("Light name"));
    box->show();
    // Sending the help event directly avoids waiting for the hover delay.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(QApplication::sendEvent(box.get(), &help));
    EXPECT_EQ(QToolTip::text(), "Light name");
    // The tooltip is shared by the whole application, so it is hidden before another test can see
    // it.
    QToolTip::hideText();
}

TEST(EditBoxTest, SetActiveShowsAndHides)
{
    QWidget parent;
    auto* box = new CEditBox(&parent, QPoint(0, 0), nullptr);
    ASSERT_TRUE(box->Startup());
    // isVisible() is true only when the ancestors are shown too, so the parent has to be up before
    // SetActive can be judged.
    parent.show();
    box->SetActive(false);
    EXPECT_FALSE(box->isVisible());
    box->SetActive(true);
    EXPECT_TRUE(box->isVisible());
}

TEST(WidgetGroupTest, LinesWidgetsUpFromTheLeft)
{
    CZarimWidgetGroup group(nullptr);
    auto* label = new QLabel("X");
    label->setFixedSize(20, 20);
    auto* first = new CFloatingPointEditBox(0.0f, 1.0f, 2, 0.1f, nullptr);
    auto* second = new CFloatingPointEditBox(0.0f, 1.0f, 2, 0.1f, nullptr);
    group.AddWidgetToRightHandSide(label);
    group.AddWidgetToRightHandSide(first);
    group.AddWidgetToRightHandSide(second);
    group.resize(group.sizeHint());
    group.show();
    // Applies the layout at once; otherwise the geometry could be stale until the event loop runs.
    group.layout()->activate();
    // No margins or gaps: 20 + 70 + 70 = 160 wide, with the widgets starting at 0, 20 and 20 + 70
    // = 90.
    EXPECT_EQ(group.sizeHint(), QSize(160, 20));
    EXPECT_EQ(label->geometry(), QRect(0, 0, 20, 20));
    EXPECT_EQ(first->geometry(), QRect(20, 0, 70, 20));
    EXPECT_EQ(second->geometry(), QRect(90, 0, 70, 20));
}

} // namespace
