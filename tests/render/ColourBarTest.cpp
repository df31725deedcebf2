/*
 * Drives the colour bar, CColorIoControl, as a user would and checks its layout, its lists and the
 * signals it sends. Each test builds a bar on a fake settings object, finds the child widgets by
 * type or tooltip, and then triggers menu actions, types or drags. Signals are caught by spies or
 * lambdas, which must be connected before the action they watch. The bars share the current OCIO
 * configuration and a static list of instances, so one test replaces the configuration and expects
 * all living bars to follow.
 */
#include "ShippedConfig.h"
#include "kit/CDragButton.h"
#include "kit/CEditBox.h"
#include "kit/CZarimComboBox.h"
#include "render/CColorIoControl.h"
#include "scene/shading/IGlobalDataController.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>
#include <sstream>

// Lets a recorded signal argument be read back from its QVariant as an eChannels.
Q_DECLARE_METATYPE(eChannels)

namespace {

// Supplies only the default view, which a test can change at any time through m_strView. The other
// queries return 0 and leave their output argument untouched.
class FakeViewSettings final : public IGlobalDataController
{
public:
    int QueryPresetsDirectory(std::string&) const override { return 0; }
    int QueryOIIOImageCacheSize(unsigned&) const override { return 0; }
    int QueryOCIOConfig(std::string&) const override { return 0; }
    int QuerySmartDollyScale(float&) const override { return 0; }
    int QueryOCIOViewSpace(std::string& view) const override
    {
        view = m_strView;
        return 2;
    }

    std::string m_strView;
};

class ColourBarTest : public ShippedConfigTest
{
protected:
    std::unique_ptr<CColorIoControl> MakeBar(unsigned flags)
    {
        auto bar = std::make_unique<CColorIoControl>(nullptr, m_settings);
        EXPECT_TRUE(bar->Startup(flags));
        return bar;
    }

    // The lists are all of one class, so the tooltip is what tells them apart. A changed tooltip
    // makes this report a failure and return null.
    static CZarimComboBox* List(CColorIoControl& bar, const char* tooltip)
    {
        for (CZarimComboBox* list : bar.findChildren<CZarimComboBox*>()) {
            if (list->toolTip() == tooltip)
                return list;
        }
        ADD_FAILURE() << "no list " << tooltip;
        return nullptr;
    }

    // Reads the entries from the list's menu; a list without a menu counts as empty.
    static QStringList Items(const CZarimComboBox& list)
    {
        QStringList texts;
        if (list.m_pMenu) {
            for (const QAction* action : list.m_pMenu->actions())
                texts << action->text();
        }
        return texts;
    }

    static CEditBox* Edit(CColorIoControl& bar) { return bar.findChild<CEditBox*>(); }
    static CDragButton* Button(CColorIoControl& bar) { return bar.findChild<CDragButton*>(); }

    // Selecting everything first makes the keys replace the old number instead of adding to it,
    // and Return commits the text.
    static void Type(CEditBox* edit, const char* text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Belongs to the fixture, so it outlives the bars, which are local to the test bodies.
    FakeViewSettings m_settings;
};

TEST_F(ColourBarTest, FlagsLayOutOnlyWhatTheyName)
{
    auto bar = MakeBar(CColorIoControl::eF_Default);
    ASSERT_EQ(CColorIoControl::eF_Default, 23u);
    auto* grid = qobject_cast<QGridLayout*>(bar->layout());
    ASSERT_TRUE(grid);
    // An empty cell gives null instead of a crash, so a missing widget appears as a failed
    // comparison.
    auto at = [&](int column) {
        QLayoutItem* item = grid->itemAtPosition(0, column);
        return item ? item->widget() : nullptr;
    };
    EXPECT_EQ(at(1), List(*bar, "OCIO View space."));
    EXPECT_EQ(at(2), List(*bar, "OCIO Colour space."));
    EXPECT_EQ(at(3), List(*bar, "Channels to display."));
    EXPECT_EQ(at(4), Button(*bar));
    ASSERT_TRUE(at(5));
    EXPECT_EQ(at(5)->size(), QSize(2, 2));
    EXPECT_EQ(at(6), Edit(*bar));
    ASSERT_TRUE(at(7));
    EXPECT_EQ(at(7)->size(), QSize(4, 2));
    const QSize icon = Button(*bar)->iconSize();
    // The button is 1.2 times its icon, rounded to the nearest pixel: an icon 16 wide gives 19.2,
    // so 19.
    EXPECT_EQ(Button(*bar)->size(),
              QSize(int(std::lround(icon.width() * 1.2)), int(std::lround(icon.height() * 1.2))));
    EXPECT_EQ(Edit(*bar)->size(), QSize(46, 20));

    auto only = MakeBar(CColorIoControl::eF_ColourSpaceList);
    int shown = 0;
    // The bar is never shown, so isVisible would be false for every child; isVisibleTo asks
    // whether the child would appear if the bar did. Only direct children count, not the parts
    // inside them.
    for (QWidget* child : only->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        shown += child->isVisibleTo(only.get()) ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(List(*only, "OCIO Colour space.")->isVisibleTo(only.get()));
}

TEST_F(ColourBarTest, ChannelListFlags)
{
    auto full = MakeBar(CColorIoControl::eF_Default);
    CZarimComboBox* list = List(*full, "Channels to display.");
    EXPECT_EQ(Items(*list), (QStringList{"HSVA", "HSV", "Alpha", "Hue", "Saturation", "Value",
                                         "Red", "Green", "Blue", "RGBA (Pre-Mult)"}));
    // The value stored with an entry is not its position: the first entry, HSVA, carries 6 and
    // Hue, the fourth, carries 0. Code that reads a choice must use the data, not the index.
    const int data[] = {6, 5, 3, 0, 1, 2, 7, 8, 9, 10};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(list->itemData(i).toInt(), data[i]) << i;

    // With these flags HSVA, Alpha and the premultiplied entry are gone, and the other seven keep
    // their order.
    auto reduced = MakeBar(16 | 32 | 64 | 128);
    EXPECT_EQ(Items(*List(*reduced, "Channels to display.")),
              (QStringList{"HSV", "Hue", "Saturation", "Value", "Red", "Green", "Blue"}));
}

TEST_F(ColourBarTest, ListsComeFromTheConfiguration)
{
    auto bar = MakeBar(CColorIoControl::eF_Default);
    EXPECT_EQ(Items(*List(*bar, "OCIO Colour space.")),
              (QStringList{"linear", "sRGB", "rec709", "Gamma1.8", "Gamma2.2", "Cineon", "raw"}));
    EXPECT_EQ(Items(*List(*bar, "OCIO View space.")),
              (QStringList{"sRGB (sRGB)", "rec709 (sRGB)", "Log (sRGB)", "Raw (sRGB)"}));
    EXPECT_EQ(List(*bar, "OCIO View space.")->itemData(2).toInt(), 2);

    // The type has to be registered before the spy is made, or the spy could not record the
    // signal's argument.
    qRegisterMetaType<eChannels>();
    QSignalSpy channels(bar.get(), &CColorIoControl::colourChannelChanged);
    std::string space, display, view;
    int spaces = 0, views = 0;
    // The name arrives as a bare pointer, so it is copied into a string during the call.
    QObject::connect(bar.get(), &CColorIoControl::colourSpaceChanged, [&](const char* name) {
        space = name;
        ++spaces;
    });
    QObject::connect(bar.get(), &CColorIoControl::displayViewChanged,
                     [&](const char* d, const char* v) {
                         display = d;
                         view = v;
                         ++views;
                     });
    // The actions are picked by position in the lists checked above: 5 is Cineon, 2 is Log and 6
    // is Red. The view's label has the view first and the display in brackets, while the signal
    // gives the display first.
    List(*bar, "OCIO Colour space.")->m_pMenu->actions()[5]->trigger();
    List(*bar, "OCIO View space.")->m_pMenu->actions()[2]->trigger();
    List(*bar, "Channels to display.")->m_pMenu->actions()[6]->trigger();
    EXPECT_EQ(space, "Cineon");
    EXPECT_EQ(display, "sRGB");
    EXPECT_EQ(view, "Log");
    ASSERT_EQ(channels.count(), 1);
    EXPECT_EQ(channels[0][0].value<eChannels>(), eCH_Red);
    EXPECT_EQ(spaces, 1);
    EXPECT_EQ(views, 1);

    std::string name;
    EXPECT_TRUE(bar->SetCurrentColourSpace("Gamma2.2"));
    bar->GetCurrentColourSpace(name);
    EXPECT_EQ(name, "Gamma2.2");
    // An unknown name is not reported as an error: the call still returns true, and the selection
    // falls back to the first entry, linear.
    EXPECT_TRUE(bar->SetCurrentColourSpace("no such space"));
    bar->GetCurrentColourSpace(name);
    EXPECT_EQ(name, "linear");

    // A call from outside any list announces nothing.
    bar->slotChannelChanged(3);
    EXPECT_EQ(channels.count(), 1);
}

TEST_F(ColourBarTest, StoredDefaultViewIsSelectedAndAnnounced)
{
    m_settings.m_strView = "Log (sRGB)";
    // Built by hand instead of with MakeBar, because the announcement comes during Startup and the
    // connection has to exist by then.
    CColorIoControl bar(nullptr, m_settings);
    std::string display, view;
    QObject::connect(&bar, &CColorIoControl::displayViewChanged,
                     [&](const char* d, const char* v) {
                         display = d;
                         view = v;
                     });
    ASSERT_TRUE(bar.Startup(CColorIoControl::eF_Default));
    EXPECT_EQ(display, "sRGB");
    EXPECT_EQ(view, "Log");

    // This view is not in the configuration. Filling the lists again reads the setting anew,
    // selects the first view and sends no signal; the cleared string would show one if it came.
    m_settings.m_strView = "Film (Cinema)";
    display.clear();
    bar.PopulateColourTransforms();
    EXPECT_EQ(display, "");
    bar.GetCurrentViewSpace(display, view);
    EXPECT_EQ(display, "sRGB");
    EXPECT_EQ(view, "sRGB");
}

TEST_F(ColourBarTest, EveryBarFollowsANewConfiguration)
{
    auto first = MakeBar(CColorIoControl::eF_Default);
    auto second = MakeBar(CColorIoControl::eF_ViewList);
    // The exact count also shows that no bar from an earlier test is still registered.
    EXPECT_EQ(CColorIoControl::m_vecInstances.size(), 2u);

    std::istringstream text("ocio_profile_version: 2\n"
                            "roles:\n  default: lin\n  scene_linear: lin\n"
                            "displays:\n  sRGB:\n    - !<View> {name: Film, colorspace: lin}\n"
                            "colorspaces:\n  - !<ColorSpace>\n    name: lin\n");
    // Replaces the configuration for the whole process. The bars do not show it until the static
    // call below refills their lists.
    OCIO_NAMESPACE::SetCurrentConfig(OCIO_NAMESPACE::Config::CreateFromStream(text));
    CColorIoControl::UpdateColourTransforms();
    for (CColorIoControl* bar : {first.get(), second.get()}) {
        EXPECT_EQ(Items(*List(*bar, "OCIO View space.")), QStringList{"Film (sRGB)"});
        std::string display, view;
        EXPECT_TRUE(bar->GetCurrentViewSpace(display, view));
        EXPECT_EQ(display, "sRGB");
        EXPECT_EQ(view, "Film");
    }
    // Destroying a bar must take it out of the list, or the next update would reach a dead
    // pointer.
    second.reset();
    EXPECT_EQ(CColorIoControl::m_vecInstances, std::vector<CColorIoControl*>{first.get()});
}

TEST_F(ColourBarTest, TypedExposureIsClamped)
{
    auto bar = MakeBar(CColorIoControl::eF_Default);
    QSignalSpy exposure(bar.get(), &CColorIoControl::exposureChanged);
    CEditBox* edit = Edit(*bar);
    EXPECT_EQ(edit->text(), "1.0000");

    // Typed values are held between 0 and 999.99, and both the text and the signal carry the
    // clamped number. Text that is no number sends nothing.
    Type(edit, "1500");
    EXPECT_EQ(edit->text(), "999.99");
    ASSERT_EQ(exposure.count(), 1);
    EXPECT_NEAR(exposure[0][0].toFloat(), 999.99f, 0.01f);

    Type(edit, "-3");
    EXPECT_EQ(edit->text(), "0");
    ASSERT_EQ(exposure.count(), 2);
    EXPECT_EQ(exposure[1][0].toFloat(), 0.0f);

    Type(edit, "abc");
    EXPECT_EQ(exposure.count(), 2);

    Type(edit, "2");
    ASSERT_EQ(exposure.count(), 3);
    EXPECT_NEAR(exposure[2][0].toFloat(), 2.0f, 1e-5f);
    // The inverse is the reciprocal, so 2 gives 0.5.
    EXPECT_NEAR(bar->CalcInverseExposure(2.0f), 0.5f, 1e-6f);
}

TEST_F(ColourBarTest, DraggedExposureStepsAndClamps)
{
    auto bar = MakeBar(CColorIoControl::eF_Default);
    bar->show();
    QSignalSpy exposure(bar.get(), &CColorIoControl::exposureChanged);
    CDragButton* button = Button(*bar);
    const int y = button->height() / 2;
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(1, y));
    for (int step = 1; step <= 12; ++step) {
        const QPoint at(1 + 2 * step, y);
        // The event is built by hand so that it reports the left button as held, while naming no
        // button as the cause of the move.
        QMouseEvent move(QEvent::MouseMove, at, button->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &move);
    }
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(25, y));
    // Each move of 2 pixels sends one signal and counts as one step. The release is at the last
    // position, x = 25, and adds none.
    ASSERT_EQ(exposure.count(), 12);
    // e = 12 x 0.128 = 1.536; 4^1.536 = 8.40940.
    EXPECT_NEAR(exposure.last()[0].toFloat(), 8.40940f, 1e-4f);
    EXPECT_EQ(Edit(*bar)->text(), "8.4094");

    bar->slotExposureStep(1000);
    EXPECT_NEAR(exposure.last()[0].toFloat(), 999.99f, 0.01f);
    // Steps stop at 0.0001, not at the 0 that typing allows, since an exposure of 4^e has no
    // exponent for 0.
    bar->slotExposureStep(-10000);
    EXPECT_NEAR(exposure.last()[0].toFloat(), 0.0001f, 1e-7f);
    EXPECT_EQ(Edit(*bar)->text(), "0.0001");
    // e = -6.643856 + 71 x 0.128 = 2.444144; 4^2.444144 = 29.616, between 10 and 100.
    bar->slotExposureStep(71);
    // The number of decimals shrinks as the value grows: four below 10, as in 8.4094, and three
    // here. That the 71 steps start from -6.643856 shows that the exponent itself was clamped, not
    // just the exposure.
    EXPECT_EQ(Edit(*bar)->text().section('.', 1).size(), 3);
    EXPECT_NEAR(Edit(*bar)->text().toFloat(), 29.616f, 0.002f);
    // The exponent would reach 2.444144 + 20 x 0.128 = 5.004144, or about 1030, so the value stops
    // at 999.99, which has two decimals.
    bar->slotExposureStep(20);
    EXPECT_EQ(Edit(*bar)->text().section('.', 1).size(), 2);

    // A double click puts the exposure back to exactly 1, whatever the drag or steps left.
    QTest::mouseDClick(button, Qt::LeftButton, {}, QPoint(1, y));
    EXPECT_EQ(exposure.last()[0].toFloat(), 1.0f);
    EXPECT_EQ(Edit(*bar)->text(), "1.0000");
}

} // namespace
