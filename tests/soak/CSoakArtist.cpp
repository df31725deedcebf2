/*
 * Plays a user at random for a soak run. Next draws a weighted kind of action and calls its
 * builder, which looks at what is shown now, makes the random choices and returns a printable
 * description with a closure. The closure runs later and returns an empty string, or a message
 * when something went wrong; it draws no random numbers itself. Widgets can vanish in between, so
 * closures hold the ones they were built for through QPointer. Actions that open a dialog first
 * register a handler with m_rDialogs, then call the slot, ask whether it was answered and clear
 * the handler.
 */
#include "CSoakArtist.h"

#include "CSoakDialogs.h"

#include "app/CMainUI.h"
#include "colour/CColourPickerDlg.h"
#include "colour/CColourSpacePickerCtrl.h"
#include "colour/CGradientColourBar.h"
#include "dialogs/CApplicationProperties.h"
#include "dialogs/CProductionRenderDlg.h"
#include "kit/CButtonsClose.h"
#include "kit/CButtonsOK.h"
#include "kit/CButtonsRender.h"
#include "kit/CButtonsResetCanvasZoom.h"
#include "kit/CEditBox.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CTextEntryDlg.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimComboBox2.h"
#include "panels/CStaticColourSwatch.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "panels/CSuperLightProperties.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CCanvasGeometry.h"
#include "views/CCanvasView.h"
#include "views/CHdrCanvas.h"

#include <QAction>
#include <QKeyEvent>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <mutex>

namespace
{
using Slot = void (CMainUI::*)();

// Pairs the wording for the listing with a member function of CMainUI, which is called on the
// controller through the pointer.
struct SNamedSlot
{
    const char* name;
    Slot slot;
};

const SNamedSlot kCreate[] = {
    {"Super", &CMainUI::slotMenuCreateNewSuperLight},
    {"Round", &CMainUI::slotMenuCreateNewRoundLight},
    {"Rect", &CMainUI::slotMenuCreateNewRectLight},
    {"Hex", &CMainUI::slotMenuCreateNewHexLight},
    {"Patch Gradient", &CMainUI::slotMenuCreateNewPatchGradientLight},
    {"3D Picture", &CMainUI::slotMenuCreateNew3DPictureLight},
    {"Dark", &CMainUI::slotMenuCreateNewDarkLight},
    {"Sun Shade", &CMainUI::slotMenuCreateNewSunShadeLight},
    {"3D Gradient", &CMainUI::slotMenuCreateNew3DGradientLight},
    {"Patch Image", &CMainUI::slotMenuCreateNewPatchImageLight},
    {"Sky", &CMainUI::slotMenuCreateNewSkyLight},
    {"Uber", &CMainUI::slotMenuCreateNewUberLight},
};

// The commands on every light at once (on, solo, lock, pickable) are left out: they are no undo
// steps, so an undo and redo of an earlier step puts back the states they changed.
const SNamedSlot kEdit[] = {
    {"duplicate", &CMainUI::slotMenuEditDuplicate},
    {"delete", &CMainUI::slotMenuEditDelete},
    {"duplicate", &CMainUI::slotMenuEditDuplicate},
    {"select next", &CMainUI::slotNodelist_select_next},
    {"select previous", &CMainUI::slotNodelist_select_previous},
    {"light off", &CMainUI::slotMenuEditLightOff},
    {"solo", &CMainUI::slotMenuEditSolo},
    {"lock", &CMainUI::slotMenuEditLock},
    {"arrange up", &CMainUI::slotMenuEditArrangeUp},
    {"arrange bottom", &CMainUI::slotMenuEditArrangeBottom},
    {"move left", &CMainUI::slotCanvas_move_node_left},
    {"move up", &CMainUI::slotCanvas_move_node_up},
    {"deselect", &CMainUI::slotMenuEditDeselect},
    {"convert to uber", &CMainUI::slotMenuEditConvertToUberLight},
};

// Names an artist might type: plain, long, and with characters of two to four bytes.
const char* const kNames[] = {
    "Key", "Fill light", "Rim", "A rather long name for one light, longer than any field",
    "Lumière douce", "Überlicht für die Bühne", "日本の光源", "Свет заполняющий сверху слева",
    "🌞 sun 🌞", "Ωmega", "",
};

// Names for a duplicate, each within a light name's length.
const char* const kCopyNames[] = {"Key copy", "Fill 2", "Lumière douce bis", "日本の光源 2",
                                  "🌞 again", "Ωmega'"};

// Kept as text because they are typed key by key. They include zero, signs, large and tiny sizes
// and exponent notation, to see how number boxes deal with input at or beyond their range.
const char* const kValues[] = {"0", "1", "-1", "0.5", "100", "-100", "1000000", "-1e9",
                               "360", "-360", "0.0001", "99999", "42.42"};

// Formats up to four doubles. Surplus arguments are ignored by snprintf, so shorter formats can
// use the defaults, but a format may contain floating-point conversions only. Longer results are
// cut at 255 characters.
std::string Text(const char* format, double a, double b = 0, double c = 0, double d = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

// Types the text into the widget key by key; characters without a key of their own (outside
// ASCII) come as key events that carry only their text, as an input method sends them.
void TypeText(QWidget* widget, const QString& text)
{
    // Going by code points keeps a character outside the basic plane, stored as two QChars, in one
    // piece.
    for (const uint point : text.toUcs4())
    {
        QPointer<QWidget> target(widget);
        if (!target)
            return;
        if (point < 0x80)
        {
            QTest::keyClick(widget, char(point));
            continue;
        }
        const QString character = QString::fromUcs4(&point, 1);
        // The press can destroy the widget, so the release is sent only while the target still
        // exists.
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        {
            QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, character);
            if (target)
                QApplication::sendEvent(target, &event);
        }
    }
}

// A widget's path among its shown siblings of the same class, for the listing.
std::string Describe(const QWidget& widget, size_t index, size_t count)
{
    // The index counts from 0 and the listing from 1: index 1 of 5 slider sets reads "CSliderSet
    // 2/5".
    return std::string(widget.metaObject()->className()) + " " + std::to_string(index + 1) +
           "/" + std::to_string(count);
}

// A point of the canvas's display area, u across and v down from 0 to 1 (the pointer's hot spot
// added, one right and three down).
QPoint DisplayPoint(const CHdrCanvas& canvas, float u, float v)
{
    // The geometry is read at each call, so points follow a canvas that was zoomed or resized in
    // the meantime. Values of u or v outside 0 to 1 give points beyond the display area.
    const CCanvasGeometry geometry = canvas.Geometry();
    // With an offset of 10 and a width of 400, u = 0.5 gives 210, and 211 with the hot spot.
    return QPoint(int(geometry.DisplayOffsetX() + geometry.DisplayWidth() * u) + 1,
                  int(geometry.DisplayOffsetY() + geometry.DisplayHeight() * v) + 3);
}
} // namespace

// Sends one mouse event straight to the widget and returns after it has been handled. The handler
// may have destroyed the widget by then, so callers that go on using it have to check.
void SoakMouse(QWidget& widget, int type, const QPoint& at, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers)
{
    const auto kind = static_cast<QEvent::Type>(type);
    // Qt reports the buttons still held after the event: none after a release, the given one for a
    // press or a move.
    const Qt::MouseButtons held =
        kind == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    // A move is caused by no button, so Qt expects NoButton here, while the held buttons still
    // tell a drag from a hover.
    QMouseEvent event(kind, at, widget.mapToGlobal(at),
                      kind == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
    QApplication::sendEvent(&widget, &event);
}

// Many closures capture this object, so it has to outlive the actions it hands out.
CSoakArtist::CSoakArtist(CMainUI& controller, CSoakDialogs& dialogs, const QString& folder)
    : m_rController(controller), m_rDialogs(dialogs), m_strFolder(folder)
{
}

// Picks a builder by weight and returns its action without running it. Builders look at the
// present state of the window, so the action is meant to run before much else changes.
SSoakAction CSoakArtist::Next(SoakRandom& random)
{
    struct SWeighted
    {
        int weight;
        SSoakAction (CSoakArtist::*make)(SoakRandom&);
    };
    static const SWeighted kActions[] = {
        {6, &CSoakArtist::Create},        {6, &CSoakArtist::EditCommand},
        {5, &CSoakArtist::SelectOnCanvas}, {8, &CSoakArtist::DragOnCanvas},
        {4, &CSoakArtist::ZoomOrPan},     {10, &CSoakArtist::SliderDrag},
        {8, &CSoakArtist::TypeValue},     {7, &CSoakArtist::ChooseItem},
        {3, &CSoakArtist::Tick},          {2, &CSoakArtist::Rename},
        {5, &CSoakArtist::Ramp},          {4, &CSoakArtist::PickColour},
        {10, &CSoakArtist::History},      {2, &CSoakArtist::Resize},
        {1, &CSoakArtist::ProxyResolution}, {1, &CSoakArtist::ProductionRender},
    };
    // The weights add up to 82, so a weight of 10 means 10 chances in 82. Summing them here lets
    // entries be added or reweighted without touching the draw.
    int total = 0;
    for (const SWeighted& action : kActions)
        total += action.weight;
    // Walks the weights down until the number falls inside one. A draw of 13 passes Create (6,
    // leaving 7) and EditCommand (6, leaving 1) and stops at SelectOnCanvas, as 1 is below 5.
    int chosen = int(Pick(random, size_t(total)));
    for (const SWeighted& action : kActions)
    {
        if (chosen < action.weight)
            return (this->*action.make)(random);
        chosen -= action.weight;
    }
    return Idle("none");
}

// Stands in when there is nothing to act on. The step still appears in the listing with its reason
// and counts as passed.
SSoakAction CSoakArtist::Idle(const std::string& why)
{
    return {"nothing: " + why, [] { return std::string(); }};
}

// Returns the light panel only when it can be used: the current handler must be the super light
// one, and its panel must exist, be visible and have a current light. Otherwise the result is
// null, which Shown turns into an empty list.
CSuperLightProperties* CSoakArtist::Panel() const
{
    auto* handler = dynamic_cast<CSuperLightNodeGuiHandler*>(m_rController.GetNodeGuiHandler());
    CSuperLightProperties* panel = handler ? handler->GetPanel() : nullptr;
    return panel && panel->isVisible() && panel->GetCurrentSuperLightNode() ? panel : nullptr;
}

// Collects the panel's descendants of one class, at any depth, that a user could operate. Hidden
// or disabled widgets are skipped, and the position in the result is the number Describe prints.
template <class T> std::vector<T*> CSoakArtist::Shown() const
{
    std::vector<T*> shown;
    if (CSuperLightProperties* panel = Panel())
        for (T* widget : panel->findChildren<T*>())
            if (widget->isVisible() && widget->isEnabled())
                shown.push_back(widget);
    return shown;
}

SSoakAction CSoakArtist::Create(SoakRandom& random)
{
    const SNamedSlot& create = kCreate[Pick(random, std::size(kCreate))];
    // Although create is a reference, the closure captures a copy of the entry it refers to.
    return {std::string("create a ") + create.name + " light", [this, create] {
                (m_rController.*create.slot)();
                return std::string();
            }};
}

// The list is locked only while it is counted, so the number may be out of date once the lock is
// released.
size_t CSoakArtist::LightCount() const
{
    RUZOrAvaruziVazoridu& project = m_rController.GetCore().GetProjectSettings();
    std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    return project.GetLightNodes().size();
}

SSoakAction CSoakArtist::EditCommand(SoakRandom& random)
{
    // Duplicate fills two of the fourteen places in the table and so comes up twice as often as
    // any other command.
    const SNamedSlot& edit = kEdit[Pick(random, std::size(kEdit))];
    // Duplicate asks for a name in a dialog, so it needs the builder that also answers it.
    if (edit.slot == &CMainUI::slotMenuEditDuplicate)
        return Duplicate(random);
    return {std::string("edit: ") + edit.name, [this, edit] {
                (m_rController.*edit.slot)();
                return std::string();
            }};
}

// Builds a duplicate command that types a name into the dialog, confirms it and checks that there
// is exactly one light more. It is the one edit command whose outcome is verified here.
SSoakAction CSoakArtist::Duplicate(SoakRandom& random)
{
    const std::string name = kCopyNames[Pick(random, std::size(kCopyNames))];
    return {"edit: duplicate, named \"" + name + "\"", [this, name] {
                const size_t before = LightCount();
                bool named = false;
                // The handler must be in place before the slot is called, because the dialog opens
                // during that call. It writes to a local variable by reference, so it has to be
                // cleared before the closure returns.
                m_rDialogs.Expect([name, &named](QWidget& dialog) {
                    auto* entry = qobject_cast<CTextEntryDlg*>(&dialog);
                    CEditBox* edit = entry ? entry->findChild<CEditBox*>() : nullptr;
                    if (!edit)
                    {
                        // An unexpected dialog is dismissed, so that it does not hold up the run;
                        // named stays false and the step is reported.
                        qobject_cast<QDialog*>(&dialog)->reject();
                        return;
                    }
                    // Typing can close the dialog, so its existence is checked again before its
                    // text is read.
                    QPointer<CTextEntryDlg> open(entry);
                    edit->setFocus();
                    edit->selectAll();
                    TypeText(edit, QString::fromUtf8(name.c_str()));
                    if (!open)
                        return;
                    // Reading the text back shows whether characters outside ASCII arrived whole.
                    // It has to happen before Return closes the dialog.
                    named = entry->GetUnicodeText() == QString::fromUtf8(name.c_str());
                    QTest::keyClick(edit, Qt::Key_Return);
                });
                m_rController.slotMenuEditDuplicate();
                // Read before the handler is cleared, while the answer still belongs to this call.
                const bool asked = m_rDialogs.Answered();
                m_rDialogs.Expect(nullptr);
                // Without a dialog nothing was duplicated under this name, and that is accepted as
                // a valid outcome.
                if (!asked)
                    return std::string();
                if (!named)
                    return "Duplicate asked for a name, and the name field did not take \"" +
                           name + "\"";
                const size_t after = LightCount();
                // From 3 lights the command has to lead to 4; both a missing and a surplus copy
                // are reported.
                if (after != before + 1)
                    return "Duplicate, named \"" + name + "\", left " + std::to_string(after) +
                           " lights of " + std::to_string(before);
                // Counts only duplicates that passed the checks above.
                ++m_nDuplicated;
                return std::string();
            }};
}

// Builds a click that selects on the canvas. The click position is fixed when the action is built,
// unlike the drags, which work out their points while running.
SSoakAction CSoakArtist::SelectOnCanvas(SoakRandom& random)
{
    CCanvasView* view = m_rController.GetCanvasView();
    CHdrCanvas* canvas = view ? view->GetCanvas() : nullptr;
    RUZOrAvaruziVazoridu& project = m_rController.GetCore().GetProjectSettings();
    std::vector<CLightNodeBase*> nodes;
    {
        // The list is copied under its lock, and the lock is released before the canvas is used.
        std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
        nodes = project.GetLightNodes();
    }
    if (!canvas || !canvas->isVisible())
        return Idle("no canvas shown");
    // A light's own place, or anywhere (which may select nothing).
    QPoint at;
    std::string text;
    // The extra index stands for a click anywhere. With 3 lights that is one case in four; with
    // none it is the only case.
    const size_t index = Pick(random, nodes.size() + 1);
    if (index < nodes.size())
    {
        at = canvas->Geometry().TestPointPosition(nodes[index]->GetLongitude(),
                                                  nodes[index]->GetLatitude()) +
             QPoint(1, 1);
        text = "select light " + std::to_string(index + 1) + "/" + std::to_string(nodes.size());
    }
    else
    {
        const float u = Uniform(random, 0.0f, 1.0f);
        const float v = Uniform(random, 0.0f, 1.0f);
        at = DisplayPoint(*canvas, u, v);
        text = Text("select at %.3f %.3f", u, v);
    }
    QPointer<CHdrCanvas> target(canvas);
    return {text + " on the canvas", [target, at] {
                if (!target)
                    return std::string();
                // A click selects only in this mode, so the mode is switched on for the click and
                // Move is put back afterwards.
                target->UpdateCurrentOperationMode(CHdrCanvas::COMSelect);
                SoakMouse(*target, QEvent::MouseButtonPress, at);
                SoakMouse(*target, QEvent::MouseButtonRelease, at);
                target->UpdateCurrentOperationMode(CHdrCanvas::COMMove);
                return std::string();
            }};
}

// Builds a drag in Move mode, sent as a press, one to six moves and a release.
SSoakAction CSoakArtist::DragOnCanvas(SoakRandom& random)
{
    CCanvasView* view = m_rController.GetCanvasView();
    CHdrCanvas* canvas = view ? view->GetCanvas() : nullptr;
    if (!canvas || !canvas->isVisible())
        return Idle("no canvas shown");
    const float u0 = Uniform(random, 0.0f, 1.0f), v0 = Uniform(random, 0.0f, 1.0f);
    // The end may lie a tenth of the display's size beyond any edge, so drags that leave the
    // picture occur as well.
    const float u1 = Uniform(random, -0.1f, 1.1f), v1 = Uniform(random, -0.1f, 1.1f);
    const int steps = 1 + int(Pick(random, 6));
    QPointer<CHdrCanvas> target(canvas);
    return {Text("drag the current light on the canvas from %.3f %.3f to %.3f %.3f", u0, v0, u1,
                 v1) + " in " + std::to_string(steps) + " moves",
            [target, u0, v0, u1, v1, steps] {
                if (!target)
                    return std::string();
                target->UpdateCurrentOperationMode(CHdrCanvas::COMMove);
                SoakMouse(*target, QEvent::MouseButtonPress, DisplayPoint(*target, u0, v0));
                // The target is tested on each round, since handling a move or the wait below can
                // close the canvas.
                for (int step = 1; step <= steps && target; ++step)
                {
                    // Runs evenly up to exactly 1: with 4 steps the moves come at 0.25, 0.5, 0.75
                    // and 1, so the release adds no further jump.
                    const float t = float(step) / float(steps);
                    SoakMouse(*target, QEvent::MouseMove,
                              DisplayPoint(*target, u0 + (u1 - u0) * t, v0 + (v1 - v0) * t));
                    // Lets the event loop run between moves, so that repaints and timers take
                    // place in the middle of the drag.
                    QTest::qWait(1);
                }
                if (target)
                    SoakMouse(*target, QEvent::MouseButtonRelease, DisplayPoint(*target, u1, v1));
                return std::string();
            }};
}

// Builds a change of the canvas view: in one case of six a click on the reset button, otherwise
// one of five drag gestures.
SSoakAction CSoakArtist::ZoomOrPan(SoakRandom& random)
{
    CCanvasView* view = m_rController.GetCanvasView();
    CHdrCanvas* canvas = view ? view->GetCanvas() : nullptr;
    if (!canvas || !canvas->isVisible())
        return Idle("no canvas shown");
    // The first three gestures switch the canvas mode and use the left button. The last two stay
    // in Move mode and reach zoom and pan through Ctrl with the right or middle button.
    static const struct
    {
        const char* name;
        CHdrCanvas::eCanvasOperationalMode mode;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
    } kGestures[] = {
        {"pan", CHdrCanvas::COMPan, Qt::LeftButton, Qt::NoModifier},
        {"zoom", CHdrCanvas::COMZoom, Qt::LeftButton, Qt::NoModifier},
        {"rectangle zoom", CHdrCanvas::COMRectZoom, Qt::LeftButton, Qt::NoModifier},
        {"ctrl zoom", CHdrCanvas::COMMove, Qt::RightButton, Qt::ControlModifier},
        {"ctrl pan", CHdrCanvas::COMMove, Qt::MiddleButton, Qt::ControlModifier},
    };
    QPointer<CCanvasView> page(view);
    if (Pick(random, 6) == 0)
        return {"reset the canvas zoom", [page] {
                    if (page && page->GetResetZoomButton())
                        QTest::mouseClick(page->GetResetZoomButton(), Qt::LeftButton);
                    return std::string();
                }};
    const auto& gesture = kGestures[Pick(random, std::size(kGestures))];
    // The start keeps 5 percent away from the edges, while the end may reach them.
    const float u0 = Uniform(random, 0.05f, 0.95f), v0 = Uniform(random, 0.05f, 0.95f);
    const float u1 = Uniform(random, 0.0f, 1.0f), v1 = Uniform(random, 0.0f, 1.0f);
    QPointer<CHdrCanvas> target(canvas);
    const auto mode = gesture.mode;
    const auto button = gesture.button;
    const auto modifiers = gesture.modifiers;
    return {std::string(gesture.name) +
                Text(" on the canvas from %.3f %.3f to %.3f %.3f", u0, v0, u1, v1),
            [target, mode, button, modifiers, u0, v0, u1, v1] {
                if (!target)
                    return std::string();
                target->UpdateCurrentOperationMode(mode);
                SoakMouse(*target, QEvent::MouseButtonPress, DisplayPoint(*target, u0, v0),
                          button, modifiers);
                SoakMouse(*target, QEvent::MouseMove,
                          DisplayPoint(*target, (u0 + u1) / 2, (v0 + v1) / 2), button, modifiers);
                SoakMouse(*target, QEvent::MouseMove, DisplayPoint(*target, u1, v1), button,
                          modifiers);
                SoakMouse(*target, QEvent::MouseButtonRelease, DisplayPoint(*target, u1, v1),
                          button, modifiers);
                // Leaves the canvas in Move mode whatever the gesture was, so the mode does not
                // carry over into the next action.
                if (target)
                    target->UpdateCurrentOperationMode(CHdrCanvas::COMMove);
                return std::string();
            }};
}

// Builds a drag of one slider handle by up to 200 pixels to either side.
SSoakAction CSoakArtist::SliderDrag(SoakRandom& random)
{
    const std::vector<CSliderSet*> sets = Shown<CSliderSet>();
    if (sets.empty())
        return Idle("no slider shown");
    const size_t index = Pick(random, sets.size());
    CSliderSet& set = *sets[index];
    // A set without rows offers no handle, and the draw below needs at least one to choose from.
    if (set.m_nSliderCount == 0)
        return Idle("an empty slider set");
    const unsigned row = unsigned(Pick(random, set.m_nSliderCount));
    const CSlider& slider = set.m_pSliders[row];
    // One pixel inside the handle's left edge and halfway down its height, so the press lands on
    // the handle and not on the track.
    const QPoint press(set.m_nTrackLeft + slider.m_nScreenX + 1,
                       slider.m_nScreenY + slider.m_nHandleHeight / 2);
    // The 401 possible draws, 0 to 400, become -200 to 200, with 0 as a press and release without
    // movement.
    const int dx = int(Pick(random, 401)) - 200;
    const int moves = 1 + int(Pick(random, 5));
    QPointer<CSliderSet> target(&set);
    return {"drag " + Describe(set, index, sets.size()) + " row " + std::to_string(row + 1) +
                " by " + std::to_string(dx) + " px in " + std::to_string(moves) + " moves",
            [target, press, dx, moves] {
                if (!target)
                    return std::string();
                SoakMouse(*target, QEvent::MouseButtonPress, press);
                // Multiplying before dividing makes the last move land exactly on dx: -100 in 3
                // moves gives -33, -66 and -100.
                for (int move = 1; move <= moves && target; ++move)
                    SoakMouse(*target, QEvent::MouseMove, press + QPoint(dx * move / moves, 0));
                if (target)
                    SoakMouse(*target, QEvent::MouseButtonRelease, press + QPoint(dx, 0));
                return std::string();
            }};
}

// Builds an entry into a number box: half the time a value from kValues, otherwise a random one
// between -500 and 500 with three decimals.
SSoakAction CSoakArtist::TypeValue(SoakRandom& random)
{
    const std::vector<CFloatingPointEditBox*> boxes = Shown<CFloatingPointEditBox>();
    if (boxes.empty())
        return Idle("no number box shown");
    const size_t index = Pick(random, boxes.size());
    const std::string value = Pick(random, 2) == 0
                                  ? kValues[Pick(random, std::size(kValues))]
                                  : Text("%.3f", Uniform(random, -500.0f, 500.0f));
    QPointer<CFloatingPointEditBox> target(boxes[index]);
    return {"type " + value + " into " + Describe(*boxes[index], index, boxes.size()),
            [target, value] {
                if (!target)
                    return std::string();
                target->setFocus();
                // Selects the old content, so that the first typed character replaces it.
                QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
                TypeText(target, QString::fromStdString(value));
                // Return commits the value; typing may already have removed the box.
                if (target)
                    QTest::keyClick(target, Qt::Key_Return);
                return std::string();
            }};
}

// Builds a choice from one combo box of the panel.
SSoakAction CSoakArtist::ChooseItem(SoakRandom& random)
{
    CSuperLightProperties* panel = Panel();
    std::vector<CZarimComboBox*> combos = Shown<CZarimComboBox>();
    if (combos.empty() || !panel)
        return Idle("no choice shown");
    // The content type half the time.
    size_t index = Pick(random, combos.size());
    for (size_t i = 0; i < combos.size() && Pick(random, 2) == 0; ++i)
        if (combos[i] == panel->GetContentCombo())
            index = i;
    CZarimComboBox& combo = *combos[index];
    std::vector<QAction*> items;
    // The entries are taken from the menu without opening it. Separators and disabled entries are
    // left out because a user could not choose them.
    for (QAction* action : combo.m_pMenu->actions())
        if (action->isEnabled() && !action->isSeparator())
            items.push_back(action);
    if (items.empty())
        return Idle("a choice without items");
    // The menu may be rebuilt before the action runs, which would delete the entry; the QPointer
    // then turns null and the step does nothing.
    QPointer<QAction> item(items[Pick(random, items.size())]);
    return {"choose \"" + item->text().toStdString() + "\" in " +
                Describe(combo, index, combos.size()),
            [item] {
                // Triggering the entry has the effect of a click on it, without a popup that would
                // wait for input.
                if (item)
                    item->trigger();
                return std::string();
            }};
}

// Builds a click on a tick box, which flips its present state, so the same box can be switched on
// and off in the course of a run.
SSoakAction CSoakArtist::Tick(SoakRandom& random)
{
    const std::vector<QCheckBox*> boxes = Shown<QCheckBox>();
    if (boxes.empty())
        return Idle("no tick box shown");
    const size_t index = Pick(random, boxes.size());
    QPointer<QCheckBox> target(boxes[index]);
    return {"click the tick box \"" + target->text().toStdString() + "\" " +
                Describe(*boxes[index], index, boxes.size()),
            [target] {
                if (target)
                    target->click();
                return std::string();
            }};
}

// Builds a rename through the panel's name field, the way a user would type it.
SSoakAction CSoakArtist::Rename(SoakRandom& random)
{
    CSuperLightProperties* panel = Panel();
    if (!panel || !panel->GetNameEdit() || !panel->GetNameEdit()->isVisible())
        return Idle("no name field shown");
    const std::string name = kNames[Pick(random, std::size(kNames))];
    QPointer<CEditBox> edit(panel->GetNameEdit());
    return {"rename the light to \"" + name + "\"", [edit, name] {
                if (!edit)
                    return std::string();
                edit->setFocus();
                edit->selectAll();
                // Clears the field before typing, so the old name is gone even if TypeText has
                // nothing to send.
                QTest::keyClick(edit, Qt::Key_Delete);
                TypeText(edit, QString::fromUtf8(name.c_str()));
                // Return commits the name, provided the field has survived the typing.
                if (edit)
                    QTest::keyClick(edit, Qt::Key_Return);
                return std::string();
            }};
}

// Builds an edit of a gradient bar: in one case of three a double click that adds a peg, otherwise
// a press, two moves and a release.
SSoakAction CSoakArtist::Ramp(SoakRandom& random)
{
    const std::vector<CGradientColourBar*> bars = Shown<CGradientColourBar>();
    if (bars.empty())
        return Idle("no ramp shown");
    const size_t index = Pick(random, bars.size());
    CGradientColourBar& bar = *bars[index];
    const int y = bar.height() / 2;
    // The lower bound of 1 keeps the draw valid for a bar that has no width yet.
    const int x0 = int(Pick(random, size_t(std::max(1, bar.width()))));
    // The end may overshoot by up to 20 pixels: for a width of 200 it lies between -20 and 219.
    const int x1 = int(Pick(random, size_t(std::max(1, bar.width() + 40)))) - 20;
    QPointer<CGradientColourBar> target(&bar);
    if (Pick(random, 3) == 0)
        return {"add a peg at x " + std::to_string(x0) + " of " +
                    Describe(bar, index, bars.size()),
                [target, x0, y] {
                    if (target)
                        QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(x0, y));
                    return std::string();
                }};
    return {"drag a peg from x " + std::to_string(x0) + " to " + std::to_string(x1) + " of " +
                Describe(bar, index, bars.size()),
            [target, x0, x1, y] {
                if (!target)
                    return std::string();
                SoakMouse(*target, QEvent::MouseButtonPress, QPoint(x0, y));
                // Checked again before each event, because handling the one before can rebuild the
                // panel and delete the bar.
                if (target)
                    SoakMouse(*target, QEvent::MouseMove, QPoint((x0 + x1) / 2, y));
                if (target)
                    SoakMouse(*target, QEvent::MouseMove, QPoint(x1, y));
                if (target)
                    SoakMouse(*target, QEvent::MouseButtonRelease, QPoint(x1, y));
                return std::string();
            }};
}

// Builds a visit to the colour picker: click a swatch, drag across the gamut and, half the time,
// close the picker again. Otherwise it stays open, and the following actions run with it on
// screen.
SSoakAction CSoakArtist::PickColour(SoakRandom& random)
{
    const std::vector<CStaticColourSwatch*> swatches = Shown<CStaticColourSwatch>();
    if (swatches.empty())
        return Idle("no colour swatch shown");
    const size_t index = Pick(random, swatches.size());
    const float u0 = Uniform(random, 0.0f, 1.0f), v0 = Uniform(random, 0.0f, 1.0f);
    const float u1 = Uniform(random, 0.0f, 1.0f), v1 = Uniform(random, 0.0f, 1.0f);
    const bool close = Pick(random, 2) == 0;
    QPointer<CStaticColourSwatch> swatch(swatches[index]);
    return {"open the picker from " + Describe(*swatches[index], index, swatches.size()) +
                Text(", drag over its gamut from %.3f %.3f to %.3f %.3f", u0, v0, u1, v1) +
                (close ? ", close it" : ""),
            [this, swatch, u0, v0, u1, v1, close] {
                if (!swatch)
                    return std::string();
                QTest::mouseClick(swatch, Qt::LeftButton);
                // Looked up only after the click, since that is what brings the picker up.
                CColourPickerDlg* picker = m_rController.GetColourPicker();
                QWidget* gamut = picker ? picker->GetGamutCtrl() : nullptr;
                // A click that shows no picker is not treated as an error; the step simply ends.
                if (!gamut || !gamut->isVisible())
                    return std::string();
                // The fractions become pixels here because the size of the control is known only
                // once the picker is shown.
                const QPoint from(int(gamut->width() * u0), int(gamut->height() * v0));
                const QPoint to(int(gamut->width() * u1), int(gamut->height() * v1));
                SoakMouse(*gamut, QEvent::MouseButtonPress, from);
                SoakMouse(*gamut, QEvent::MouseMove, (from + to) / 2);
                SoakMouse(*gamut, QEvent::MouseButtonRelease, to);
                if (close)
                    m_rController.HideColourPicker();
                return std::string();
            }};
}

// Builds one to three undo or redo calls in a row. Undo gets three chances in five and redo two,
// so a run goes back somewhat more often than it goes forward.
SSoakAction CSoakArtist::History(SoakRandom& random)
{
    const int steps = 1 + int(Pick(random, 3));
    if (Pick(random, 5) < 3)
        return {"undo " + std::to_string(steps) + " times", [this, steps] {
                    for (int step = 0; step < steps; ++step)
                        m_rController.slotMenuEditUndo();
                    return std::string();
                }};
    return {"redo " + std::to_string(steps) + " times", [this, steps] {
                for (int step = 0; step < steps; ++step)
                    m_rController.slotMenuEditRedo();
                return std::string();
            }};
}

// Builds a window resize to a width of 700 to 1999 and a height of 500 to 1199 pixels.
SSoakAction CSoakArtist::Resize(SoakRandom& random)
{
    const int width = 700 + int(Pick(random, 1300));
    const int height = 500 + int(Pick(random, 700));
    return {"resize the window to " + std::to_string(width) + " x " + std::to_string(height),
            [this, width, height] {
                if (QWidget* window = m_rController.GetMainWindow())
                    window->resize(width, height);
                return std::string();
            }};
}

// Builds a visit to the preferences that picks a proxy resolution and leaves with OK three times
// in four, otherwise with Cancel.
SSoakAction CSoakArtist::ProxyResolution(SoakRandom& random)
{
    // The length of the list is not known yet, so a number from 0 to 15 is drawn and fitted to the
    // list once the dialog is open.
    const size_t choice = Pick(random, 16);
    const bool ok = Pick(random, 4) != 0;
    return {"Preferences: proxy resolution item " + std::to_string(choice) + " and " +
                (ok ? "OK" : "Cancel"),
            [this, choice, ok] {
                // Registered before the slot opens the dialog. Each path through the handler asks
                // the dialog to close, by a button or by reject.
                m_rDialogs.Expect([choice, ok](QWidget& dialog) {
                    auto* preferences = qobject_cast<CApplicationProperties*>(&dialog);
                    if (!preferences)
                    {
                        qobject_cast<QDialog*>(&dialog)->reject();
                        return;
                    }
                    QComboBox* list = preferences->m_pProxyMapSizeList;
                    // The remainder keeps the index inside the list: choice 13 with 5 entries
                    // selects index 3. An empty list is left alone.
                    if (list->count() > 0)
                        list->setCurrentIndex(int(choice % size_t(list->count())));
                    if (ok)
                        QTest::mouseClick(preferences->m_pOkButton, Qt::LeftButton);
                    else
                        preferences->slotCancelButtonPressed();
                });
                m_rController.slotMenuProjectPreferences();
                const bool answered = m_rDialogs.Answered();
                m_rDialogs.Expect(nullptr);
                // Here the dialog has to appear, unlike for Duplicate, where its absence is
                // accepted.
                return answered ? std::string() : std::string("Preferences did not open");
            }};
}

// Builds a small production render, started through its dialog and followed to its end.
SSoakAction CSoakArtist::ProductionRender(SoakRandom& random)
{
    // Widths are multiples of 16 from 16 to 96, which keeps a render short enough to be one step
    // among many.
    const int width = 16 * (1 + int(Pick(random, 6)));
    return {"production render of " + std::to_string(width) + " pixels",
            [this, width] {
                // The settings are written into the project before the dialog opens, so the
                // handler only has to press a button.
                RUZOrAvaruziVazoridu& project = m_rController.GetCore().GetProjectSettings();
                const QString folder = m_strFolder + "/renders";
                QDir().mkpath(folder);
                const std::string file =
                    QFile::encodeName(folder + "/map.exr").toStdString();
                // Cuts a path that is too long for the field and still ends it with a null
                // character.
                std::snprintf(project.m_szFile, sizeof project.m_szFile, "%s", file.c_str());
                project.m_nSizeID = 5;
                project.m_nCustomWidth = unsigned(width);
                project.m_nTypeID = 0;
                project.m_bQuickRender = false;
                project.m_bFastPreview = true;
                project.m_nCardExportResolution = 32;
                m_rDialogs.Expect([](QWidget& dialog) {
                    auto* render = qobject_cast<CProductionRenderDlg*>(&dialog);
                    if (!render)
                    {
                        qobject_cast<QDialog*>(&dialog)->reject();
                        return;
                    }
                    auto* button = render->findChild<CButtonsRender*>();
                    // If the render button is not shown, the dialog is left through its close
                    // button, and no render is started.
                    if (button && button->isVisible())
                        QTest::mouseClick(button, Qt::LeftButton);
                    else
                        QTest::mouseClick(render->findChild<CButtonsClose*>(), Qt::LeftButton);
                });
                m_rController.slotMenuProjectRender();
                const bool answered = m_rDialogs.Answered();
                m_rDialogs.Expect(nullptr);
                if (!answered)
                    return std::string("the production render dialog did not open");
                // The render goes on after the dialog has closed. Waiting this way keeps the event
                // loop running until the progress dialog is gone or 120000 ms have passed, and the
                // second case is reported as a failure.
                const bool finished = QTest::qWaitFor(
                    [this] { return !m_rController.GetProductionProgressDialog(); }, 120000);
                return finished ? std::string()
                                : std::string("the production render did not end in 120 s");
            }};
}
