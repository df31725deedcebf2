// The "Render Settings" dock through its widgets, with the render controller over a recording
// renderer fake: each row's project value and announcement, the Fresnel rows, the background
// modes with the colour picker and the backplate file dialog, and the up axis.
#include "RenderViewFakes.h"

#include "interfaces/IColourPicker.h"
#include "kit/CButtonsBrowse.h"
#include "kit/CCollapsibleDivider.h"
#include "kit/CDummySettings.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimDockingWidget.h"
#include "kit/CZarimTexturePath.h"
#include "views/CRenderSettingsView.h"
#include "views/CRenderViewCtrl.h"

#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The program's colour picker: records whom it shows and hides for.
class CRecordingColourPicker : public IColourPicker
{
public:
    void ShowColourPicker(const QObject* opener, ICurrentNodeColourChange* source) override
    {
        m_vecCalls.push_back("Show");
        // Both pointers are only borrowed. The source stays set after HideColourPicker, so a test
        // can go on sending colours to the dock through it.
        m_pOpener = opener;
        m_pSource = source;
        m_bShown = true;
    }
    void UpdateColourPicker(const QObject*, ICurrentNodeColourChange*) override
    {
        m_vecCalls.push_back("Update");
    }
    void HideColourPicker() override
    {
        m_vecCalls.push_back("Hide");
        m_bShown = false;
    }
    bool IsColourPickerShown() const override { return m_bShown; }

    std::vector<std::string> m_vecCalls;
    const QObject* m_pOpener = nullptr;
    ICurrentNodeColourChange* m_pSource = nullptr;
    bool m_bShown = false;
};

// Puts the settings dock on the bridge's project and controller. Tests act on a widget, then look
// at the project value, the counters behind Announced and Invalidated, and the renderer's call
// record. No render view page is registered here; the test that needs one brings its own.
class RenderViewSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pView = std::make_unique<CRenderSettingsView>(
            Project(), scDummySettings, m_Picker, m_Bridge.m_Controller, nullptr,
            m_Bridge.m_Project.m_Controller, m_Bridge.m_Project.m_Notifier);
        ASSERT_TRUE(m_pView->Startup(m_Dock));
        m_pView->SyncRenderSettingsToProjectSettings(false);
        m_Dock.resize(300, 900);
        m_Dock.show();
    }

    RUZOrAvaruziVazoridu& Project() { return m_Bridge.Project(); }
    // The counters run on through the whole test, setup included, so tests note the value first
    // and compare the difference.
    int Announced() const { return m_Bridge.m_GlobalData.m_nDirty; }
    int Invalidated() const { return m_Bridge.m_Windows.m_nInvalidations; }

    // Every caption and check box shown in a section gets the size it needs, and every control
    // lies inside its section and overlaps no other.
    void ExpectControlsWhole(uint32_t mode, int width)
    {
        // Sections without content or with hidden content are skipped. isVisibleTo asks about
        // visibility inside the dock, so the answer does not depend on the dock's window being on
        // screen.
        for (CCollapsibleDivider* section : m_Dock.findChildren<CCollapsibleDivider*>()) {
            QWidget* content = section->m_pContent;
            if (content == nullptr || !content->isVisibleTo(&m_Dock))
                continue;
            std::vector<std::pair<QWidget*, QRect>> shown;
            for (QWidget* control : content->findChildren<QWidget*>()) {
                if (!control->isVisibleTo(&m_Dock) ||
                    !(qobject_cast<QLabel*>(control) || qobject_cast<QCheckBox*>(control) ||
                      qobject_cast<CZarimComboBox*>(control) ||
                      qobject_cast<QAbstractSpinBox*>(control)))
                    continue;
                // Positions are mapped into the section's content, because controls nested at
                // different depths have coordinates of their own and could not be compared
                // otherwise.
                const QRect rect(control->mapTo(content, QPoint(0, 0)), control->size());
                const std::string name = control->metaObject()->className() +
                                         (" \"" + control->property("text").toString() + "\"")
                                             .toStdString() +
                                         " in mode " + std::to_string(mode) + " at " +
                                         std::to_string(width);
                // Number fields and lists are drawn at sizes of their own.
                if (qobject_cast<QLabel*>(control) || qobject_cast<QCheckBox*>(control)) {
                    EXPECT_GE(rect.width(), control->minimumSizeHint().width()) << name;
                    EXPECT_GE(rect.height(), control->minimumSizeHint().height()) << name;
                }
                EXPECT_TRUE(content->rect().contains(rect)) << name;
                for (const auto& [other, otherRect] : shown) {
                    // A widget normally covers its own children, so a pair where one contains the
                    // other is no overlap. Adding each control to the list after its check
                    // compares every pair once.
                    if (!other->isAncestorOf(control) && !control->isAncestorOf(other)) {
                        EXPECT_FALSE(rect.intersects(otherRect))
                            << name << " overlaps " << other->metaObject()->className();
                    }
                }
                shown.emplace_back(control, rect);
            }
        }
    }
    static void Choose(CZarimComboBox& list, const char* text)
    {
        // The menu action is triggered as a user's click would do. When it opens a modal dialog,
        // trigger returns only after the dialog is answered.
        for (QAction* action : list.m_pMenu->actions())
            if (action->text() == text) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no item " << text;
    }
    // Types a value into a slider row's number field and confirms it with Return.
    void TypeInto(CRenderSettingsView::eSliderRow row, double value)
    {
        // Two events reach the row: setValue changes the value, then Return ends the edit. Rows
        // must announce the first and stay quiet on the second, which holds the same value.
        CFloatingPointEditBox* box = m_pView->GetSliderSet(row)->m_ppEditBoxes[0];
        box->setValue(value);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Sends no Return, unlike TypeInto: the plain fields are expected to store as soon as the
    // value changes.
    void Type(CFloatingPointEditBox& box, double value) { box.setValue(value); }
    // Asks only for the widget's own hidden flag, so a row in a closed section still counts as
    // shown. A null widget counts as not shown.
    bool Shown(QWidget* widget) const { return widget && !widget->isHidden(); }
    bool RowShown(CRenderSettingsView::eSliderRow row) const
    {
        return Shown(m_pView->GetSliderSet(row));
    }

    // Answers the next file dialog: chooses the file, or cancels with a null name.
    void WhenFileDialogOpens(const QString& choice)
    {
        // Has to be called before the action that opens the dialog, because that action blocks
        // until the dialog closes. The timer keeps firing inside the dialog's own event loop and
        // answers from there. The dock owns the timer, so it cannot outlive the fixture whose
        // members it uses.
        auto* poll = new QTimer(&m_Dock);
        QObject::connect(poll, &QTimer::timeout, [this, poll, choice] {
            QPointer<QFileDialog> dialog =
                qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before answering, so one call answers one dialog and leaves a second,
            // unexpected one alone.
            poll->stop();
            m_vecDialogCaptions.push_back(dialog->windowTitle());
            if (choice.isNull()) {
                dialog->reject();
            } else {
                dialog->selectFile(choice);
                // QFileDialog makes accept protected, while QDialog has it public; the cast
                // reaches the same virtual method through the base.
                static_cast<QDialog*>(dialog.data())->accept();
            }
        });
        poll->start(5);
    }
    std::string WritePlate(const QString& name = "plate.exr")
    {
        const std::string path = QDir(m_Files.path()).filePath(name).toStdString();
        std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path);
        // 4 by 2 pixels with 4 float channels make 32 values, the length of the buffer below.
        const OIIO::ImageSpec spec(4, 2, 4, OIIO::TypeDesc::FLOAT);
        const std::vector<float> pixels(32, 0.5f);
        // The conditions run left to right and stop at the first failure, so a null output is
        // never opened. The path is returned even then, with the failure recorded.
        if (!output || !output->open(path, spec) ||
            !output->write_image(OIIO::TypeDesc::FLOAT, pixels.data()))
            ADD_FAILURE() << "cannot write " << path;
        else
            output->close();
        return path;
    }

    CRenderViewBridge m_Bridge;
    CRecordingColourPicker m_Picker;
    CZarimDockingWidget m_Dock{nullptr};
    std::unique_ptr<CRenderSettingsView> m_pView;
    std::vector<QString> m_vecDialogCaptions;
    QTemporaryDir m_Files;
};

// One row of the slider table. The pointer to member names the project field, so a single loop can
// check many fields of the same type. m_fStored is in the project's unit, which may differ from
// the typed one, and m_bRecalculate tells whether the change must also invalidate the render.
struct SliderCase
{
    CRenderSettingsView::eSliderRow m_eRow;
    double m_dTyped;
    float RUZOrAvaruziVazoridu::*m_pValue;
    float m_fStored;
    bool m_bRecalculate;
};

TEST_F(RenderViewSettingsTest, EachSliderRowStoresItsValueAndAnnouncesOneChange)
{
    using R = RUZOrAvaruziVazoridu;
    // Diffuse, Reflectivity and Roughness are typed in percent and stored as fractions, 40
    // becoming 0.4 and 5 becoming 0.05; the floor shadow keeps its 55. The Fresnel rows and
    // Roughness expect an invalidation, the rest only an announcement.
    const SliderCase cases[] = {
        {CRenderSettingsView::SR_Diffuse, 40, &R::m_fGlowvexLuminosity, 0.4f, false},
        {CRenderSettingsView::SR_Reflectivity, 30, &R::m_fGlowvexReflectivity, 0.3f, false},
        {CRenderSettingsView::SR_Degree0, 0.5, &R::m_fGlowvexFresnel0Degrees, 0.5f, true},
        {CRenderSettingsView::SR_Degree90, 0.75, &R::m_fGlowvexFresnel90Degrees, 0.75f, true},
        {CRenderSettingsView::SR_BrdfCurve, 12, &R::m_fGlowvexFresnelBrdf, 12.0f, true},
        {CRenderSettingsView::SR_FloorShadow, 55, &R::m_fGlowvexFloorVisibility, 55.0f, false},
        {CRenderSettingsView::SR_Ior, 3.4, &R::m_fGlowvexFresnelIor, 3.4f, true},
        {CRenderSettingsView::SR_Roughness, 5, &R::m_fGlowvexRoughness, 0.05f, true},
    };
    for (const SliderCase& c : cases) {
        // Baselines are taken anew for each row, so one row's extra announcement does not fail the
        // rows after it.
        const int announced = Announced();
        const int invalidated = Invalidated();
        TypeInto(c.m_eRow, c.m_dTyped);
        EXPECT_NEAR(Project().*c.m_pValue, c.m_fStored, 1e-5f) << "row " << c.m_eRow;
        // The release on the same value sends nothing more.
        EXPECT_EQ(Announced(), announced + 1) << "row " << c.m_eRow;
        EXPECT_EQ(Invalidated(), invalidated + (c.m_bRecalculate ? 1 : 0)) << "row " << c.m_eRow;
    }
}

// Guards against echoes: a slot called with the value the project already holds must stay silent.
// The sync also shows the scaling in reverse, 0.25 landing on slider position 25 and 0.05 on 5,
// before the slots are called directly.
TEST_F(RenderViewSettingsTest, UnchangedValuesAnnounceNothing)
{
    Project().m_fGlowvexLuminosity = 0.25f;
    Project().m_fGlowvexRoughness = 0.05f;
    m_pView->SyncRenderSettingsToProjectSettings(false);
    EXPECT_FLOAT_EQ(m_pView->GetSliderSet(CRenderSettingsView::SR_Diffuse)->GetSliderPos(0), 25);
    EXPECT_FLOAT_EQ(m_pView->GetSliderSet(CRenderSettingsView::SR_Roughness)->GetSliderPos(0), 5);
    const int announced = Announced();
    m_pView->slotDiffuseChanged(25);
    m_pView->slotDiffuseChangeComplete();
    m_pView->slotRoughnessChangedComplete();
    m_pView->slotShowFloorPlaneChanged(Project().m_bGlowvexShowFloorPlane);
    m_pView->slotMaxPassesChanged();
    m_pView->slotRayDepthChanged();
    m_pView->slotSetAnimationFPS();
    EXPECT_EQ(Announced(), announced);
}

// Rows follow the style: Custom (1) shows the two degree rows and the curve, IOR (2) swaps in its
// own row, and None hides all four. Roughness belongs to no style and stays.
TEST_F(RenderViewSettingsTest, EachFresnelStyleShowsItsRows)
{
    CZarimComboBox& list = *m_pView->GetFresnelList();
    Choose(list, "Custom");
    EXPECT_EQ(Project().m_nGlowvexFresnelStyle, 1);
    EXPECT_TRUE(RowShown(CRenderSettingsView::SR_Degree0));
    EXPECT_TRUE(RowShown(CRenderSettingsView::SR_Degree90));
    EXPECT_TRUE(RowShown(CRenderSettingsView::SR_BrdfCurve));
    EXPECT_FALSE(RowShown(CRenderSettingsView::SR_Ior));
    Choose(list, "IOR");
    EXPECT_EQ(Project().m_nGlowvexFresnelStyle, 2);
    EXPECT_FALSE(RowShown(CRenderSettingsView::SR_Degree0));
    EXPECT_FALSE(RowShown(CRenderSettingsView::SR_BrdfCurve));
    EXPECT_TRUE(RowShown(CRenderSettingsView::SR_Ior));
    const int invalidated = Invalidated();
    Choose(list, "None");
    EXPECT_EQ(Invalidated(), invalidated + 1);
    for (auto row : {CRenderSettingsView::SR_Degree0, CRenderSettingsView::SR_Degree90,
                     CRenderSettingsView::SR_BrdfCurve, CRenderSettingsView::SR_Ior})
        EXPECT_FALSE(RowShown(row)) << row;
    EXPECT_TRUE(RowShown(CRenderSettingsView::SR_Roughness));
}

// Every labelled row starts at one x in every background mode, whatever else its section holds
// (the Browse button beside the backplate field, a small swatch below a list).
TEST_F(RenderViewSettingsTest, LabelledRowsStartAtOneXInEveryBackgroundMode)
{
    const QStringList captions = {"3D Scene File", "Up Direction", "Scene FPS",   "Max Samples",
                                  "Ray Depth",     "Image Width",  "Image Height", "Render View",
                                  "Background",    "Color",        "File",        "Color Profile",
                                  "Show Floor",    "Fresnel"};
    const struct
    {
        uint32_t m_nMode;
        const char* m_pszShown;
    } modes[] = {{0, "Background"}, {1, "Color"}, {2, "File"}};
    Project().m_strGlowvexBackplate = WritePlate();
    for (int width : {300, 520}) {
        m_Dock.resize(width, 900);
        for (const auto& mode : modes) {
            Project().m_nGlowvexBackgroundMode = mode.m_nMode;
            m_pView->SyncRenderSettingsToProjectSettings(false);
            // Sync shows and hides rows; the short wait lets the layout place them before
            // positions are read.
            QTest::qWait(20);
            std::map<QString, int> xs;
            for (QLabel* label : m_Dock.findChildren<QLabel*>()) {
                const QString caption = label->text().trimmed();
                if (label->isVisibleTo(&m_Dock) && captions.contains(caption))
                    xs[caption] = label->mapTo(&m_Dock, QPoint(0, 0)).x();
            }
            // Checks that the row special to this mode was found, since a missing caption would
            // drop out of the comparison unnoticed. The scene file row is required too: operator[]
            // would otherwise create it with x = 0.
            ASSERT_TRUE(xs.count(mode.m_pszShown)) << mode.m_nMode;
            ASSERT_TRUE(xs.count("3D Scene File"));
            for (const auto& [caption, x] : xs)
                EXPECT_EQ(x, xs["3D Scene File"])
                    << caption.toStdString() << " in mode " << mode.m_nMode << " at " << width;
            ExpectControlsWhole(mode.m_nMode, width);
        }
    }
}

TEST_F(RenderViewSettingsTest, SolidColourOpensThePickerOnTheBackgroundColour)
{
    Choose(*m_pView->GetBackgroundList(), "Solid Color");
    EXPECT_EQ(Project().m_nGlowvexBackgroundMode, 1u);
    EXPECT_EQ(m_Picker.m_vecCalls, (std::vector<std::string>{"Show"}));
    EXPECT_EQ(m_Picker.m_pSource, m_pView.get());
    EXPECT_TRUE(Shown(m_pView->GetColourSwatch()));
    EXPECT_FALSE(Shown(m_pView->GetBackplateField()));
    EXPECT_FALSE(Shown(m_pView->GetBackplateColourBar()));

    // A picked colour is stored and re-sent at once, whatever the final flag.
    const int announced = Announced();
    // Calls the dock as a picker would. Preview and final colours count alike, so the two calls
    // here add two announcements.
    m_Picker.m_pSource->CurrentNodeSolidColourChange(0xFF336699ul, false);
    EXPECT_EQ(Project().m_nGlowvexSolidBgColour, 0xFF336699ul);
    EXPECT_EQ(m_Picker.m_pSource->GetCurrentNodeSolidColour(), 0xFF336699ul);
    m_Picker.m_pSource->CurrentNodeSolidColourChange(0xFF112233ul, true);
    EXPECT_EQ(Announced(), announced + 2);
    EXPECT_EQ(m_Picker.m_pSource->GetCurrentNodeColourMode(), 0);

    Choose(*m_pView->GetBackgroundList(), "DIDO Env");
    EXPECT_EQ(Project().m_nGlowvexBackgroundMode, 0u);
    EXPECT_EQ(m_Picker.m_vecCalls.back(), "Hide");
    EXPECT_FALSE(Shown(m_pView->GetColourSwatch()));
}

TEST_F(RenderViewSettingsTest, ClickingTheSwatchOpensThePickerAndItShowsTheColour)
{
    Choose(*m_pView->GetBackgroundList(), "Solid Color");
    // Choosing Solid Color has already opened the picker; without clearing, the empty check after
    // the right click would fail.
    m_Picker.m_vecCalls.clear();
    QWidget* swatch = m_pView->GetColourSwatch();
    QTest::mouseClick(swatch, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(m_Picker.m_vecCalls.empty());
    QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(m_Picker.m_vecCalls, (std::vector<std::string>{"Show"}));
    EXPECT_EQ(m_Picker.m_pSource, m_pView.get());
    m_pView->CurrentNodeSolidColourChange(0xFF204080ul, true);
    // 0xFF204080 holds alpha, red, green and blue from the top byte down, so the swatch must paint
    // 0x20, 0x40, 0x80.
    EXPECT_EQ(QColor(swatch->grab().toImage().pixel(10, 10)), QColor(0x20, 0x40, 0x80));
}

TEST_F(RenderViewSettingsTest, CancellingTheBackplateDialogReturnsToThePreviousMode)
{
    Choose(*m_pView->GetBackgroundList(), "Solid Color");
    // A null name cancels. Solid Color was in use before, so list, project mode, picker and swatch
    // must all end up on it again.
    WhenFileDialogOpens(QString());
    Choose(*m_pView->GetBackgroundList(), "Image File");
    EXPECT_EQ(m_vecDialogCaptions, (std::vector<QString>{"Select Glowvex Backplate"}));
    EXPECT_EQ(m_pView->GetBackgroundList()->m_strCurrentText, "Solid Color");
    EXPECT_EQ(Project().m_nGlowvexBackgroundMode, 1u);
    EXPECT_EQ(m_Picker.m_vecCalls.back(), "Show");
    EXPECT_TRUE(Shown(m_pView->GetColourSwatch()));
}

TEST_F(RenderViewSettingsTest, ChosenBackplateIsConvertedAndShownWithItsProfile)
{
    const std::string plate = WritePlate();
    WhenFileDialogOpens(QString::fromStdString(plate));
    Choose(*m_pView->GetBackgroundList(), "Image File");
    EXPECT_EQ(Project().m_strGlowvexBackplate, plate);
    EXPECT_EQ(Project().m_nGlowvexBackgroundMode, 2u);
    EXPECT_EQ(m_pView->GetBackplateField()->text().toStdString(), plate);
    EXPECT_TRUE(Shown(m_pView->GetBackplateField()));
    EXPECT_TRUE(Shown(m_pView->GetBackplateColourBar()));
    EXPECT_FALSE(Shown(m_pView->GetColourSwatch()));
    // The project keeps two paths: the plate as chosen and a converted file. The renderer must be
    // sent the converted one, while the field goes on showing the chosen one.
    const std::string converted = Project().m_strGlowvexBackplateConverted;
    ASSERT_FALSE(converted.empty());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(converted)));
    EXPECT_EQ(m_Bridge.m_Comms.Calls("BackplateLoad").back(), "BackplateLoad(" + converted + ")");

    // Back to the environment, then "Image File" again: no dialog, no new conversion.
    Choose(*m_pView->GetBackgroundList(), "DIDO Env");
    // Compared after the second "Image File" to prove that the earlier conversion is used again,
    // not repeated.
    const int files = m_pView->GetBackplateConversion().GetTemporaryFiles().size();
    Choose(*m_pView->GetBackgroundList(), "Image File");
    EXPECT_EQ(m_vecDialogCaptions.size(), 1u);
    EXPECT_EQ(Project().m_nGlowvexBackgroundMode, 2u);
    EXPECT_EQ(m_pView->GetBackplateConversion().GetTemporaryFiles().size(), files);

    // The Browse button opens the dialog again.
    WhenFileDialogOpens(QString());
    // Cancelling from Browse must leave the current plate alone, unlike an empty path, which
    // switches to solid colour.
    QTest::mouseClick(m_pView->GetBackplateBrowseButton(), Qt::LeftButton);
    EXPECT_EQ(m_vecDialogCaptions.size(), 2u);
    EXPECT_EQ(Project().m_strGlowvexBackplate, plate);
}

TEST_F(RenderViewSettingsTest, AnotherProjectNeverShowsTheLastProjectsConvertedPlate)
{
    const std::string plate = WritePlate();
    WhenFileDialogOpens(QString::fromStdString(plate));
    Choose(*m_pView->GetBackgroundList(), "Image File");
    const std::string first = Project().m_strGlowvexBackplateConverted;
    ASSERT_FALSE(first.empty());
    const std::string space = Project().m_strGlowvexBackplateColourSpace;

    // The next project names the same plate and profile in image mode: the dock converts it.
    Project().Reset(RUZOrAvaruziVazoridu::eRF_All);
    // Reset drops the converted path, yet the dock object lives on and could still remember its
    // last conversion. Plate and colour space are the same as before, so only a fresh conversion
    // gives a path that differs from the first.
    EXPECT_EQ(Project().m_strGlowvexBackplateConverted, "");
    Project().m_nGlowvexBackgroundMode = 2;
    Project().m_strGlowvexBackplate = plate;
    Project().m_strGlowvexBackplateColourSpace = space;
    m_pView->SyncRenderSettingsToProjectSettings(false);
    const std::string second = Project().m_strGlowvexBackplateConverted;
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(second)));

    // The one after names another plate in solid-colour mode: "Image File" shows that plate.
    const std::string other = WritePlate("other.exr");
    Project().Reset(RUZOrAvaruziVazoridu::eRF_All);
    Project().m_nGlowvexBackgroundMode = 1;
    Project().m_strGlowvexBackplate = other;
    m_pView->SyncRenderSettingsToProjectSettings(false);
    Choose(*m_pView->GetBackgroundList(), "Image File");
    // Still the one dialog from the start: a plate named by the project is enough. Here the
    // renderer is expected to get the plate's own path, not that of a converted file.
    EXPECT_EQ(m_vecDialogCaptions.size(), 1u);
    EXPECT_EQ(m_Bridge.m_Comms.Calls("BackplateLoad").back(), "BackplateLoad(" + other + ")");
}

TEST_F(RenderViewSettingsTest, EmptyBackplatePathSwitchesToSolidColour)
{
    // Without a plate, image mode has nothing to show, so the dock falls back to mode 1 and its
    // swatch.
    m_pView->UpdateBackplateImagePath("");
    EXPECT_EQ(Project().m_nGlowvexBackgroundMode, 1u);
    EXPECT_EQ(m_pView->GetBackgroundList()->m_strCurrentText, "Solid Color");
    EXPECT_TRUE(Shown(m_pView->GetColourSwatch()));
}

TEST_F(RenderViewSettingsTest, UncheckingShowFloorHidesFloorShadow)
{
    ASSERT_TRUE(m_pView->GetShowFloorBox()->isChecked());
    ASSERT_TRUE(RowShown(CRenderSettingsView::SR_FloorShadow));
    const int announced = Announced();
    // Clicks 5 pixels from the left edge at half height, where the box itself is drawn, rather
    // than at the widget's centre, which may lie beside box and caption.
    QTest::mouseClick(m_pView->GetShowFloorBox(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(5, m_pView->GetShowFloorBox()->height() / 2));
    EXPECT_FALSE(Project().m_bGlowvexShowFloorPlane);
    EXPECT_FALSE(RowShown(CRenderSettingsView::SR_FloorShadow));
    EXPECT_EQ(Announced(), announced + 1);
}

TEST_F(RenderViewSettingsTest, FieldsStoreSamplesDepthAndFrameRate)
{
    const int invalidated = Invalidated();
    Type(*m_pView->GetMaxSamplesField(), 40);
    EXPECT_EQ(Project().m_nGlowvexMaxPasses, 40u);
    // A new sample limit must not invalidate the render, while a new ray depth must do so once.
    EXPECT_EQ(Invalidated(), invalidated);
    Type(*m_pView->GetRayDepthField(), 5);
    EXPECT_EQ(Project().m_nGlowvexTraceDepth, 5);
    EXPECT_EQ(Invalidated(), invalidated + 1);
    Type(*m_pView->GetSceneFpsField(), 30);
    EXPECT_FLOAT_EQ(Project().m_fRenderViewAnimationFps, 30.0f);
}

TEST_F(RenderViewSettingsTest, ImageWidthWithActualSizeSizesTheRenderView)
{
    CRenderView page(nullptr, m_Bridge.m_Controller, m_Bridge.m_Controller, m_Bridge.m_Comms,
                     m_Bridge.m_Controller, m_Bridge.m_Controller, Project(),
                     m_Bridge.m_Project.m_Controller);
    // Size changes reach the page through the windows fake, so the page has to be registered
    // before the fields are typed into.
    m_Bridge.m_Windows.m_pPage = &page;
    ASSERT_TRUE(page.Startup());
    Choose(*m_pView->GetRenderViewList(), "Actual Size");
    EXPECT_EQ(Project().m_nRenderViewVisualStyle, 2u);
    Type(*m_pView->GetImageWidthField(), 250);
    Type(*m_pView->GetImageHeightField(), 140);
    EXPECT_EQ(Project().m_nRenderViewWidth, 250);
    // Equal minimum and maximum fix the control at 250 by 140, so no layout can stretch it.
    EXPECT_EQ(page.GetSiteForGlowvexCtrl()->minimumSize(), QSize(250, 140));
    EXPECT_EQ(page.GetSiteForGlowvexCtrl()->maximumSize(), QSize(250, 140));
    // The local page is destroyed at the end of this test, before the bridge, which must not keep
    // its address.
    m_Bridge.m_Windows.m_pPage = nullptr;
}

TEST_F(RenderViewSettingsTest, UpVectorTakesOnlyYAndZ)
{
    const int invalidated = Invalidated();
    EXPECT_TRUE(m_pView->SetUpVector(eUpVector_Y));
    EXPECT_EQ(Project().m_eGlowvexUpVector, eUpVector_Y);
    EXPECT_EQ(m_pView->GetUpVectorList()->m_strCurrentText, "Y-Up");
    EXPECT_EQ(m_Bridge.m_Comms.Calls("SetUpVector").back(), "SetUpVector(1)");
    EXPECT_EQ(Invalidated(), invalidated + 1);
    EXPECT_TRUE(m_pView->SetUpVector(eUpVector_Z));
    EXPECT_EQ(m_pView->GetUpVectorList()->m_strCurrentText, "Z-Up");
    // The cast brings in numbers that name neither axis. They must be refused and leave Z, the
    // last valid choice, in the project.
    for (uint32_t bad : {0u, 3u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(m_pView->SetUpVector(static_cast<eUpVector>(bad))) << bad;
        EXPECT_EQ(Project().m_eGlowvexUpVector, eUpVector_Z);
    }
    Choose(*m_pView->GetUpVectorList(), "Y-Up");
    EXPECT_EQ(Project().m_eGlowvexUpVector, eUpVector_Y);
    m_pView->LockUpVec(true);
    EXPECT_FALSE(m_pView->GetUpVectorList()->isEnabled());
    m_pView->LockUpVec(false);
    EXPECT_TRUE(m_pView->GetUpVectorList()->isEnabled());
}

TEST_F(RenderViewSettingsTest, DroppedSceneFileIsLoaded)
{
    // Emitting the field's signal stands in for a drop. The path need not exist, because the
    // renderer fake records the load instead of reading the file.
    emit m_pView->GetSceneFileField()->itemTexturePathChanged("/models/teapot.obj");
    EXPECT_EQ(m_pView->GetSceneFileField()->text(), "/models/teapot.obj");
    EXPECT_EQ(Project().m_strGlowvexModel, "/models/teapot.obj");
    EXPECT_EQ(m_Bridge.m_Comms.Calls("ModelLoad").back(), "ModelLoad(/models/teapot.obj)");
}

TEST_F(RenderViewSettingsTest, SyncLoadsEveryControlFromTheProject)
{
    Project().m_nGlowvexMaxPasses = 120;
    Project().m_nGlowvexTraceDepth = 4;
    Project().m_bGlowvexShowFloorPlane = false;
    Project().m_nRenderViewVisualStyle = 2;
    Project().m_nRenderViewWidth = 320;
    Project().m_fRenderViewAnimationFps = 25.0f;
    Project().m_eGlowvexUpVector = eUpVector_Y;
    Project().m_nGlowvexFresnelStyle = 2;
    Project().m_strGlowvexModel = "/models/room.obj";
    // Counted after the project was written: filling the controls must not come back as user edits
    // and announce anything.
    const int announced = Announced();
    m_pView->SyncRenderSettingsToProjectSettings(false);
    EXPECT_EQ(Announced(), announced);
    EXPECT_EQ(m_pView->GetMaxSamplesField()->value(), 120);
    EXPECT_EQ(m_pView->GetRayDepthField()->value(), 4);
    EXPECT_FALSE(m_pView->GetShowFloorBox()->isChecked());
    // Rows follow the loaded values too: the floor shadow goes with the unchecked box, the IOR row
    // comes with style 2.
    EXPECT_FALSE(RowShown(CRenderSettingsView::SR_FloorShadow));
    EXPECT_EQ(m_pView->GetRenderViewList()->m_strCurrentText, "Actual Size");
    EXPECT_EQ(m_pView->GetImageWidthField()->value(), 320);
    EXPECT_EQ(m_pView->GetSceneFpsField()->value(), 25);
    EXPECT_EQ(m_pView->GetUpVectorList()->m_strCurrentText, "Y-Up");
    EXPECT_EQ(m_pView->GetFresnelList()->m_strCurrentText, "IOR");
    EXPECT_TRUE(RowShown(CRenderSettingsView::SR_Ior));
    EXPECT_EQ(m_pView->GetSceneFileField()->text(), "/models/room.obj");
}

} // namespace
