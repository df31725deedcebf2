// The production render dialog through its widgets: the lists it offers, the rows it shows, the
// master file rules, the answers, the RenderMan size check, Apply, Render and Close.
#include "FakeController.h"
#include "core/CLiveSettings.h"
#include "dialogs/CInitialSettings.h"
#include "kit/CButtonsApply.h"
#include "kit/CButtonsBrowse.h"
#include "kit/CButtonsClose.h"
#include "kit/CButtonsRender.h"
#include "kit/CEditBox.h"
#include "kit/CErrorDialog.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CZarimComboBox.h"
#include "render/CColorIoControl.h"
#include "scene/project/CHostPresetData.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <gtest/gtest.h>

#include <OpenColorIO/OpenColorIO.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using CInitialSettings = CProductionRenderDlg::CInitialSettings;

// The keys these tests register in the static CLiveSettings object. TearDown() removes them by
// this list, so a test that registers another key must add it here, or the value stays for the
// tests that follow.
const char* const kLiveKeys[] = {"custom_export_presets", "default_export_filetype",
                                 "append_ll_to_export_filename", "area_light_format",
                                 "area_light_file_set"};

// Returns the texts in menu order, so comparing the result checks the order of the items as well
// as their presence.
QStringList Items(const CZarimComboBox& combo)
{
    QStringList texts;
    for (QAction* action : combo.m_pMenu->actions())
        texts << action->text();
    return texts;
}

// As the user picks an item from the list.
void Pick(CZarimComboBox& combo, const QString& text)
{
    for (QAction* action : combo.m_pMenu->actions())
        if (action->text() == text)
        {
            // trigger() emits the same signal as a click on the item, so the dialog's own handlers
            // run. Setting the combo's index directly might not exercise them.
            action->trigger();
            return;
        }
    // This marks the test as failed but does not stop it, so later checks run against the
    // unchanged selection.
    ADD_FAILURE() << "no item " << text.toStdString();
}

// Answers every message box the dialog shows, keeping its text: Yes or No to questions, OK to
// the others. The box is found first and answered through a guard.
class CMessageAnswerer
{
public:
    // Must be created before the click that opens a message box. The click does not return until
    // the box is answered, and the timer keeps firing inside the box's event loop, every 5 ms,
    // which is where Answer() gets its turn.
    explicit CMessageAnswerer(bool yes) : m_bYes(yes)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start(5);
    }

    // The texts in the order the boxes appeared. Tests also use the count to show that no further
    // box came up.
    std::vector<std::string> m_vMessages;

private:
    void Answer()
    {
        // A QPointer turns null when the widget it points to is destroyed, so it does not dangle.
        QPointer<CErrorDialog> box;
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            auto* found = qobject_cast<CErrorDialog*>(widget);
            if (found && found->isVisible())
                box = found;
        }
        // No box is open at this tick. The timer repeats, so the next tick looks again.
        if (!box)
            return;
        // The text is copied before the answer, because the box may be gone once its slot has run.
        m_vMessages.push_back(box->m_strMessage);
        if (box->m_eType == CErrorDialog::ET_YES_NO)
            m_bYes ? box->slotYesButtonPressed() : box->slotNoButtonPressed();
        else
            box->slotOkButtonPressed();
    }

    bool m_bYes;
    // Declared last and so destroyed first: no tick can reach the other members after they are
    // gone.
    QTimer m_timer;
};

// Opens the dialog on a fake controller, a real project and two made-up hosts. A test sets
// m_initial, m_project or the live settings first, then calls Open(), and works on the widgets
// through the helpers that look them up by object name or type.
class ProductionRenderDlgTest : public ::testing::Test
{
protected:
    // Runs once per test suite, before its first test. The colour configuration is global to the
    // process, and the names lin, sRGB and ACEScg are the colour spaces the tests can choose from.
    static void SetUpTestSuite()
    {
        std::istringstream text("ocio_profile_version: 2\n"
                                "roles:\n  default: lin\n  scene_linear: lin\n"
                                "displays:\n  sRGB:\n    - !<View> {name: Film, colorspace: lin}\n"
                                "colorspaces:\n  - !<ColorSpace>\n    name: lin\n"
                                "  - !<ColorSpace>\n    name: sRGB\n"
                                "  - !<ColorSpace>\n    name: ACEScg\n");
        OCIO_NAMESPACE::SetCurrentConfig(OCIO_NAMESPACE::Config::CreateFromStream(text));
        // Makes QFileDialog a Qt widget instead of the system's own window. The browsing test
        // needs this to find the dialog and to drive it.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    void SetUp() override
    {
        // The global pointer refers to this fixture's controller, so it has to be set for each
        // test and cleared again in TearDown().
        gpGlobalData = &m_controller;
        // Each host has an id, a name and its renderers; each renderer has an id, a name, its flip
        // and its rotation. Arnold, for example, is renderer 1 of host 7, flipped and turned by 90
        // degrees.
        m_hosts = {{7, "Maya", {{1, "Arnold", true, 90.0f}, {2, "RenderMan", false, 180.0f}}},
                   {9, "Houdini", {{3, "Karma", true, 270.0f}}}};
    }

    void TearDown() override
    {
        // The dialog goes first, while the global pointer and the objects it was given still
        // exist.
        m_pDialog.reset();
        gpGlobalData = nullptr;
        for (const char* key : kLiveKeys)
            CLiveSettings::sm_cSettings.UnregisterSettingValue(key, "");
    }

    // Replaces the dialog, so references to the previous one and to its widgets are invalid after
    // this call. The new dialog is built before the old one is destroyed. It is not shown here;
    // tests that need a visible window call show() themselves.
    CProductionRenderDlg& Open()
    {
        m_pDialog = std::make_unique<CProductionRenderDlg>("MW", nullptr, m_preview, m_controller,
                                                           m_hosts, m_initial, m_project,
                                                           m_controller, m_controller);
        EXPECT_TRUE(m_pDialog->Startup());
        return *m_pDialog;
    }

    // Searches the whole widget tree below the dialog for an object of this type with the given
    // object name.
    template <class T> T& Child(const char* name)
    {
        T* child = m_pDialog->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return *child;
    }
    // Takes the first child of the type, so it suits widgets that the dialog has only one of, such
    // as the Render button.
    template <class T> T& Child() { return *m_pDialog->findChild<T*>(); }
    CZarimComboBox& Combo(const char* name) { return Child<CZarimComboBox>(name); }
    CFloatingPointEditBox& Box(const char* name) { return Child<CFloatingPointEditBox>(name); }
    QString Text(const char* name) { return Child<CEditBox>(name).text(); }
    // isVisibleTo() tells whether the widget would be visible if the dialog were shown.
    // isVisible() would be false for all rows of a dialog that has not been shown.
    bool Shown(QWidget& widget) { return widget.isVisibleTo(m_pDialog.get()); }
    bool Shown(const char* name) { return Shown(Child<QWidget>(name)); }
    // The project's texture format set to RenderMan textures (2) or not (0).
    void UseTextureFormat(unsigned format)
    {
        m_project.SetProxyFormat(static_cast<eProxyFormat>(format));
    }

    // The order matters: the project is built from the controller, and the dialog is declared last
    // so that it is destroyed before everything it was given.
    CFakeController m_controller;
    RUZOrAvaruziVazoridu m_project{m_controller, m_controller};
    std::vector<CHostPresetData> m_hosts;
    CInitialSettings m_initial;
    QImage m_preview{4, 2, QImage::Format_RGB888};
    std::unique_ptr<CProductionRenderDlg> m_pDialog;
};

TEST_F(ProductionRenderDlgTest, WindowTitleSizeAndPreview)
{
    CProductionRenderDlg& dialog = Open();
    EXPECT_EQ(dialog.windowTitle(), "Production Render");
    EXPECT_EQ(dialog.width(), 500);
    // Equal minimum and maximum widths fix the width at 500.
    EXPECT_EQ(dialog.minimumWidth(), 500);
    EXPECT_EQ(dialog.maximumWidth(), 500);
    // The mask removes the bits for the window type and leaves the hints. Comparing for equality
    // also shows that there is no minimise or maximise button.
    EXPECT_EQ(dialog.windowFlags() & ~Qt::WindowType_Mask,
              Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    EXPECT_EQ(dialog.palette().color(QPalette::Inactive, QPalette::Window), QColor(60, 60, 61));
    // Compares addresses: the dialog hands back the caller's image, not a copy.
    EXPECT_EQ(dialog.GetExportPreview(), &m_preview);
    EXPECT_FALSE(dialog.HasBackplateToRender());
    EXPECT_FALSE(dialog.TileOutputImage());
}

// The host's list of widths as text, and the five widths the dialog must make of it.
struct CPresetCase
{
    const char* m_szName;
    const char* m_szHostSizes; // null: no "custom_export_presets"
    std::vector<int> m_vSizes;
};

class PresetSizesTest : public ProductionRenderDlgTest,
                        public ::testing::WithParamInterface<CPresetCase>
{
};

TEST_P(PresetSizesTest, FiveWidthsThenCustom)
{
    const CPresetCase& c = GetParam();
    if (c.m_szHostSizes)
        CLiveSettings::sm_cSettings.RegisterSettingValue("custom_export_presets", c.m_szHostSizes);
    // The vector starts with other values to show that the function replaces the contents and does
    // not append to them.
    std::vector<int> sizes{1, 2, 3};
    CProductionRenderDlg::CreatePresetSizes(sizes);
    EXPECT_EQ(sizes, c.m_vSizes);
    CProductionRenderDlg::GetDefaultExportSizes(sizes);
    EXPECT_EQ(sizes, c.m_vSizes);

    Open();
    QStringList expected;
    // The height is half the width in whole numbers, so a width of 1 is listed as "1x0".
    for (int width : c.m_vSizes)
        expected << QString("%1x%2").arg(width).arg(width / 2);
    expected << "Custom";
    CZarimComboBox& combo = Combo("resolutionCombo");
    EXPECT_EQ(Items(combo), expected);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(combo.itemData(i).toInt(), c.m_vSizes[i]);
    // "Custom" carries the width the dialog starts from.
    EXPECT_EQ(combo.itemData(5).toInt(), 15000);
}

// There are always five slots. A shorter list repeats its last width, so "512,1024" gives 512 and
// four times 1024; a longer one is cut after five. An entry that is no usable width becomes 0:
// "wide,64,,-4" gives 0, 64, 0, 0, and the fifth slot repeats the last 0. The same holds for a
// width above 1,000,000.
const CPresetCase kPresets[] = {
    {"BuiltIn", nullptr, {1500, 3000, 5000, 10000, 15000}},
    {"OneValue", "800", {800, 800, 800, 800, 800}},
    {"TwoValues", "512,1024", {512, 1024, 1024, 1024, 1024}},
    {"SevenValues", "1,2,3,4,5,6,7", {1, 2, 3, 4, 5}},
    {"Empty", "", {0, 0, 0, 0, 0}},
    {"NotNumbers", "wide,64,,-4", {0, 64, 0, 0, 0}},
    {"BeyondTheLargestMap", "4096,1000001", {4096, 0, 0, 0, 0}},
    // Every width keeps its slot, renderable or not: a project's "sizeID" indexes them.
    {"UnrenderableWidthsKeepTheirSlots", "0,2048,4096,8192", {0, 2048, 4096, 8192, 8192}},
    {"WidthOneKeepsItsSlot", "64,1,128", {64, 1, 128, 128, 128}},
};

INSTANTIATE_TEST_SUITE_P(Sizes, PresetSizesTest, ::testing::ValuesIn(kPresets),
                         [](const ::testing::TestParamInfo<CPresetCase>& info) {
                             return std::string(info.param.m_szName);
                         });

TEST_F(ProductionRenderDlgTest, FormatOrderFollowsTheHostsDefaultFileType)
{
    const QStringList exrFirst{"EXR (OpenEXR)", "HDR (Radiance)", "Live"};
    Open();
    EXPECT_EQ(Items(Combo("formatCombo")), exrFirst);
    // The value is compared with its case, so "HDR" does not move the HDR entry to the front.
    CLiveSettings::sm_cSettings.RegisterSettingValue("default_export_filetype", "HDR");
    Open();
    EXPECT_EQ(Items(Combo("formatCombo")), exrFirst);
    CLiveSettings::sm_cSettings.RegisterSettingValue("default_export_filetype", "hdr");
    // Format 0 is EXR, which is the second item once HDR comes first.
    m_initial.m_eExportFileType = 0;
    CProductionRenderDlg& dialog = Open();
    EXPECT_EQ(Items(Combo("formatCombo")),
              (QStringList{"HDR (Radiance)", "EXR (OpenEXR)", "Live"}));
    // The stored format is chosen by value, not by place.
    EXPECT_EQ(dialog.GetExportFileType(), 0);
    // With an argument the function takes a place in the list and returns the format there: place
    // 0 now holds HDR, which is 1. A place beyond the last item gives -1.
    EXPECT_EQ(dialog.GetExportFileType(0), 1);
    EXPECT_EQ(dialog.GetExportFileType(3), -1);
    EXPECT_EQ(Items(Combo("exrDepthCombo")), (QStringList{"16-bit half", "32-bit floating"}));
}

// Rows shown for the stored format, and the file rows after the user picks another format.
TEST_F(ProductionRenderDlgTest, FormatRowsAndTheRenderButton)
{
    struct
    {
        int m_nFormat;
        bool m_bFileRows;
        bool m_bExrRows;
    } const cases[] = {{0, true, true}, {1, true, false}, {2, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_nFormat);
        m_initial.m_eExportFileType = c.m_nFormat;
        Open();
        EXPECT_EQ(Shown("masterFile"), c.m_bFileRows);
        EXPECT_EQ(Shown(Child<CButtonsBrowse>()), c.m_bFileRows);
        EXPECT_EQ(Shown("exrDepthCombo"), c.m_bExrRows);
        EXPECT_EQ(Shown("mipmapBox"), c.m_bExrRows);
        // Without a master file only the live output may be rendered.
        EXPECT_EQ(Shown(Child<CButtonsRender>()), c.m_nFormat == 2);
    }

    // A format change shows the file rows again but leaves the EXR rows as they were.
    Pick(Combo("formatCombo"), "EXR (OpenEXR)");
    // The dialog is the one opened by the last case, with "Live" stored, so its EXR rows were
    // hidden from the start.
    EXPECT_TRUE(Shown("masterFile"));
    EXPECT_TRUE(Shown(Child<CButtonsBrowse>()));
    EXPECT_FALSE(Shown("exrDepthCombo"));
    // The format writes a file again and no master file is set, so Render is hidden.
    EXPECT_FALSE(Shown(Child<CButtonsRender>()));
    Pick(Combo("formatCombo"), "Live");
    EXPECT_FALSE(Shown("masterFile"));
    EXPECT_TRUE(Shown(Child<CButtonsRender>()));

    m_initial.m_eExportFileType = 1;
    // With a master file set, Render is offered for a file format too.
    m_initial.m_strOutputFilename = "/maps/sky.hdr";
    Open();
    EXPECT_TRUE(Shown(Child<CButtonsRender>()));
}

TEST_F(ProductionRenderDlgTest, FormatChangeAdaptsTheMasterFilesSuffix)
{
    // Only the part after the last dot of the file name is replaced, so "map.tar.exr" becomes
    // "map.tar.hdr". A dot in a folder name does not count: "/out.d/map" has no suffix and gets
    // one. "Live" has no suffix of its own and leaves the name alone, and an empty name stays
    // empty.
    struct
    {
        const char* m_szBefore;
        const char* m_szFormat;
        const char* m_szAfter;
    } const cases[] = {
        {"/out/map.hdr", "EXR (OpenEXR)", "/out/map.exr"},
        {"/out/map.exr", "HDR (Radiance)", "/out/map.hdr"},
        {"/out/MAP.HDR", "EXR (OpenEXR)", "/out/MAP.exr"},
        {"/out/map.tar.exr", "HDR (Radiance)", "/out/map.tar.hdr"},
        {"/out.d/map", "EXR (OpenEXR)", "/out.d/map.exr"},
        {"/out/map.", "HDR (Radiance)", "/out/map.hdr"},
        {"/out/map.hdr", "Live", "/out/map.hdr"},
        {"", "HDR (Radiance)", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szBefore);
        m_initial.m_strOutputFilename = c.m_szBefore;
        Open();
        Pick(Combo("formatCombo"), c.m_szFormat);
        EXPECT_EQ(Text("masterFile"), c.m_szAfter);
        EXPECT_EQ(m_pDialog->GetExportFilename(), c.m_szAfter);
    }
}

// Browsing through the file dialog, with and without the host's "_ll" rule.
TEST_F(ProductionRenderDlgTest, BrowsingChoosesTheMasterFile)
{
    // The folder and its contents are deleted when this object is destroyed.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A rule, once registered, stays until TearDown(), also for the cases after it. The case
    // without a rule therefore has to come first.
    struct
    {
        const char* m_szRule; // "append_ll_to_export_filename"; null when not set
        const char* m_szFormat;
        const char* m_szTyped;
        const char* m_szShown;
    } const cases[] = {
        {nullptr, "EXR (OpenEXR)", "map", "map.exr"},
        {"true", "EXR (OpenEXR)", "map.exr", "map_ll.exr"},
        {"true", "EXR (OpenEXR)", "map_ll.exr", "map_ll.exr"},
        {"true", "HDR (Radiance)", "map", "map_ll.hdr"},
        {"True", "EXR (OpenEXR)", "map.exr", "map.exr"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szTyped);
        if (c.m_szRule)
            CLiveSettings::sm_cSettings.RegisterSettingValue("append_ll_to_export_filename",
                                                             c.m_szRule);
        // The current master file decides where browsing starts, which is checked through the
        // folder recorded below.
        m_initial.m_strOutputFilename = QDir(folder.path()).filePath("old.exr").toStdString();
        Open();
        Pick(Combo("formatCombo"), c.m_szFormat);
        QString started;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QPointer<QFileDialog> files =
                qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // The file dialog is not open yet; the next tick tries again.
            if (!files)
                return;
            // Stopped before accepting, so that a further tick cannot answer the same dialog
            // twice.
            answer.stop();
            started = files->directory().absolutePath();
            files->selectFile(QDir(folder.path()).filePath(c.m_szTyped));
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // QFileDialog's own version still runs.
            static_cast<QDialog*>(files.data())->accept();
        });
        answer.start(5);
        // The click returns only after the file dialog has closed, so the timer has to be running
        // by now.
        QTest::mouseClick(&Child<CButtonsBrowse>(), Qt::LeftButton);
        EXPECT_EQ(started, folder.path());
        // "_ll" goes before the suffix and is not added twice. The rule holds only for exactly
        // "true"; "True" leaves the name without it.
        EXPECT_EQ(Text("masterFile"), QDir(folder.path()).filePath(c.m_szShown));
        EXPECT_TRUE(Shown(Child<CButtonsRender>()));
    }
}

TEST_F(ProductionRenderDlgTest, TargetChoosesFlipAndRotation)
{
    // Host -2 is "Canvas", with no flip and no rotation; -1 is "Custom", which uses the values
    // stored in the record; other ids are looked up among the hosts. Host 42 is not in the list,
    // so the first item, "Canvas", is chosen. Renderer 5 is not one of Maya's, so its first,
    // Arnold, is chosen.
    struct
    {
        int m_nHost;
        int m_nRenderer;
        QStringList m_renderers;
        bool m_bFlip;
        float m_fRotation;
        int m_nChosenHost;
        int m_nChosenRenderer;
    } const cases[] = {
        {-2, 0, {}, false, 0.0f, -2, 0},
        {-1, 0, {}, true, 45.0f, -1, 0},
        {7, 2, {"Arnold", "RenderMan"}, false, 180.0f, 7, 2},
        // An unknown renderer or host gives the first item.
        {7, 5, {"Arnold", "RenderMan"}, true, 90.0f, 7, 1},
        {42, 3, {}, false, 0.0f, -2, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_nHost);
        m_initial.m_nTargetHostId = c.m_nHost;
        m_initial.m_nTargetRendererId = c.m_nRenderer;
        // All cases store the same custom values, so a flip with 45 degrees may show up only for
        // "Custom".
        m_initial.m_bFlipLongitude = true;
        m_initial.m_fCustomRotation = 45.0f;
        CProductionRenderDlg& dialog = Open();
        EXPECT_EQ(Items(Combo("hostCombo")), (QStringList{"Canvas", "Custom", "Maya", "Houdini"}));
        EXPECT_EQ(Items(Combo("rendererCombo")), c.m_renderers);
        EXPECT_EQ(dialog.GetTargetHostId(), c.m_nChosenHost);
        EXPECT_EQ(dialog.GetTargetRendererId(), c.m_nChosenRenderer);
        EXPECT_EQ(dialog.FlipOutput(), c.m_bFlip);
        EXPECT_EQ(dialog.GetOutputRotation(), c.m_fRotation);
        // This stays true for each target, also where FlipOutput() is false, so the two must not
        // be used for one another.
        EXPECT_TRUE(dialog.DoLongitudeFlip());
        const bool custom = c.m_nChosenHost == -1;
        EXPECT_EQ(Shown("rotationBox"), custom);
        EXPECT_EQ(Shown("flipBox"), custom);
        EXPECT_EQ(Shown("rendererCombo"), c.m_nChosenHost >= 0);
    }

    // Another host: its renderers, the first chosen, and its rows.
    CProductionRenderDlg& dialog = *m_pDialog;
    Pick(Combo("hostCombo"), "Houdini");
    EXPECT_EQ(Items(Combo("rendererCombo")), QStringList{"Karma"});
    EXPECT_EQ(dialog.GetTargetRendererId(), 3);
    EXPECT_TRUE(dialog.FlipOutput());
    EXPECT_EQ(dialog.GetOutputRotation(), 270.0f);
    EXPECT_TRUE(Shown("rendererCombo"));
    Pick(Combo("hostCombo"), "Custom");
    // 0 stands for no renderer, as "Custom" has none.
    EXPECT_EQ(dialog.GetTargetRendererId(), 0);
    EXPECT_TRUE(Shown("rotationBox"));
    EXPECT_FALSE(Shown("rendererCombo"));
    // A rotation the user types is the custom rotation.
    Box("rotationBox").setValue(12.5);
    EXPECT_EQ(dialog.GetOutputRotation(), 12.5f);
    // The box starts checked from m_initial, so one click clears it.
    Child<QCheckBox>("flipBox").click();
    EXPECT_FALSE(dialog.FlipOutput());
}

TEST_F(ProductionRenderDlgTest, WidthsOfPresetsAndCustom)
{
    m_initial.m_nPresetSizeIndex = 2;
    m_initial.m_nCustomWidth = 4000;
    CProductionRenderDlg& dialog = Open();
    EXPECT_FALSE(Shown("customWidthBox"));
    // Preset 2 gives 5000; the stored custom width of 4000 has no effect until "Custom" is chosen.
    EXPECT_EQ(dialog.GetRenderWidth(), 5000);
    EXPECT_EQ(dialog.GetExportWidth(), 5000);
    EXPECT_EQ(dialog.GetLargestExportSize(), 15000);
    std::vector<int> sizes;
    dialog.GetSortedExportSizes(sizes);
    EXPECT_EQ(sizes, (std::vector<int>{1500, 3000, 5000, 10000, 15000}));

    Pick(Combo("resolutionCombo"), "Custom");
    EXPECT_TRUE(dialog.IsCurrentPresetSelectionCustom());
    EXPECT_TRUE(Shown("customWidthBox"));
    EXPECT_EQ(Box("customWidthBox").value(), 4000.0);
    EXPECT_EQ(dialog.GetRenderWidth(), 4000);
    dialog.GetSortedExportSizes(sizes);
    // The custom width joins the list only while "Custom" is selected, at its sorted place: 4000
    // falls between 3000 and 5000.
    EXPECT_EQ(sizes, (std::vector<int>{1500, 3000, 4000, 5000, 10000, 15000}));

    // The user's width; a width equal to a preset comes after it.
    Box("customWidthBox").setValue(1500);
    EXPECT_EQ(dialog.GetCustomRenderWidth(), 1500);
    EXPECT_EQ(dialog.GetExportWidth(), 1500);
    dialog.GetSortedExportSizes(sizes);
    // Equal widths are both kept, so the list can hold the same width twice.
    EXPECT_EQ(sizes, (std::vector<int>{1500, 1500, 3000, 5000, 10000, 15000}));
    Box("customWidthBox").setValue(20000);
    dialog.GetSortedExportSizes(sizes);
    EXPECT_EQ(sizes, (std::vector<int>{1500, 3000, 5000, 10000, 15000, 20000}));

    Pick(Combo("resolutionCombo"), "3000x1500");
    EXPECT_FALSE(Shown("customWidthBox"));
    EXPECT_EQ(dialog.GetExportSizeComboIndex(), 1);
    EXPECT_EQ(dialog.GetRenderWidth(), 3000);
}

// A stored width outside the box is never rendered: the width is the one the box shows.
TEST_F(ProductionRenderDlgTest, StoredCustomWidthIsKeptWithinTheBox)
{
    m_initial.m_nPresetSizeIndex = 5;
    // The width box runs from 0 to 1,000,000, and a stored value moves to the nearer limit. The
    // box thus accepts 0 and 1, which are refused only when the user renders or applies.
    for (const auto& [stored, shown] : {std::pair{-64, 0}, std::pair{2000000, 1000000}})
    {
        m_initial.m_nCustomWidth = stored;
        CProductionRenderDlg& dialog = Open();
        EXPECT_EQ(dialog.GetRenderWidth(), shown);
        EXPECT_EQ(Box("customWidthBox").value(), shown);
    }
    // These are also moved to the nearest limit, here 100 and 1024. That differs from an override
    // text, where a value out of range gives the fallbacks 1000 and 128.
    m_initial.m_nAreaLightResolution = -3;
    m_initial.m_nThumbnailResolution = 5000;
    CProductionRenderDlg& dialog = Open();
    EXPECT_EQ(dialog.GetCardExportResolution(), 100);
    EXPECT_EQ(dialog.GetThumbnailSize(), 1024);
}

TEST_F(ProductionRenderDlgTest, GenerationRowsFollowTheirBoxes)
{
    m_initial.m_bGenerateThumbnails = true;
    m_initial.m_strThumbnailSubFolder = "thumbs";
    m_initial.m_strRenderViewSubFolder = "views";
    CProductionRenderDlg& dialog = Open();
    EXPECT_TRUE(Shown("thumbnailFolder"));
    EXPECT_TRUE(Shown("thumbnailBox"));
    EXPECT_FALSE(Shown("renderViewFolder"));
    EXPECT_FALSE(Shown("projectFolder"));

    // The box starts checked, so this click clears it and hides the rows that belong to it.
    Child<QCheckBox>("thumbnailsBox").click();
    EXPECT_FALSE(Shown("thumbnailFolder"));
    EXPECT_FALSE(Shown("thumbnailBox"));
    EXPECT_FALSE(dialog.GenerateThumbnails());
    Child<QCheckBox>("renderViewBox").click();
    EXPECT_TRUE(Shown("renderViewFolder"));
    EXPECT_TRUE(dialog.GenerateRenderViewSnapshot());
    Child<QCheckBox>("projectBox").click();
    EXPECT_TRUE(Shown("projectFolder"));
    EXPECT_TRUE(dialog.GenerateProjectFile());
    // The sub-folder is still returned although its box was cleared and its row is hidden.
    EXPECT_EQ(dialog.GetThumbnailSubFolder(), "thumbs");
    EXPECT_EQ(dialog.GetRenderViewSubFolder(), "views");
    EXPECT_EQ(dialog.GetProjectFileSubFolder(), "");
}

TEST_F(ProductionRenderDlgTest, ColourSpaceAndAreaLightFormat)
{
    m_initial.m_strColourSpace = "ACEScg";
    CProductionRenderDlg& dialog = Open();
    EXPECT_EQ(dialog.GetColourSpace(), "ACEScg");
    EXPECT_EQ(Text("areaLightFormat"), "EXR Pre-multiplied RGB");
    EXPECT_TRUE(Child<CEditBox>("areaLightFormat").isReadOnly());
    EXPECT_TRUE(Child<CEditBox>("masterFile").isReadOnly());

    // The configuration has no such colour space, so the dialog falls back to "lin".
    m_initial.m_strColourSpace = "Rec. 2020";
    CLiveSettings::sm_cSettings.RegisterSettingValue("area_light_format", "hdr");
    CLiveSettings::sm_cSettings.RegisterSettingValue("area_light_file_set", "rgbaaa");
    Open();
    EXPECT_EQ(m_pDialog->GetColourSpace(), "lin");
    EXPECT_EQ(Text("areaLightFormat"), "HDR RGB + AAA");
    // For this file set the dialog shows only the format and the blank after it.
    CLiveSettings::sm_cSettings.RegisterSettingValue("area_light_file_set",
                                                     "rgbpremultiplied8bitaaatiff");
    Open();
    EXPECT_EQ(Text("areaLightFormat"), "HDR ");
}

// Every initial value shown and written back by Apply, which keeps the dialog open.
TEST_F(ProductionRenderDlgTest, ApplyWritesTheChoicesAndStaysOpen)
{
    // Split for the same reason as any hex escape before a letter from a to f: the "e" would
    // otherwise become part of it.
    m_initial.m_strOutputFilename = "/karten/stra\xc3\x9f" "e.exr";
    m_initial.m_nPresetSizeIndex = 5;
    m_initial.m_nCustomWidth = 2048;
    m_initial.m_bSuperSample = false;
    m_initial.m_eExportFileType = 0;
    m_initial.m_nTargetHostId = 7;
    m_initial.m_nTargetRendererId = 2;
    m_initial.m_eFileFormatOption = 2;
    m_initial.m_bMipmap = true;
    m_initial.m_strColourSpace = "sRGB";
    m_initial.m_nAreaLightResolution = 512;
    m_initial.m_bGenerateThumbnails = true;
    m_initial.m_nThumbnailResolution = 64;
    m_initial.m_bGenerateProjectFile = true;
    m_initial.m_strThumbnailSubFolder = "thumbs";
    m_initial.m_strRenderViewSubFolder = "views";
    m_initial.m_strProjectFileSubFolder = "projects";
    // Set to true to show that Apply leaves this flag as it is.
    m_project.m_bCanQuickRender = true;
    // Guides and tiling start as true, so the checks below prove that Apply writes false to both.
    m_project.m_bRenderGuides = true;
    m_project.m_bExportTiledFile = true;
    CProductionRenderDlg& dialog = Open();
    dialog.show();
    QTest::mouseClick(&Child<CButtonsApply>(), Qt::LeftButton);

    const RUZOrAvaruziVazoridu& p = m_project;
    EXPECT_STREQ(p.m_szFile, m_initial.m_strOutputFilename.c_str());
    EXPECT_EQ(Text("masterFile"), QString::fromUtf8(p.m_szFile));
    EXPECT_EQ(p.m_nSizeID, 5u);
    EXPECT_EQ(p.m_nCustomWidth, 2048u);
    EXPECT_FALSE(p.m_bQuickRender);
    EXPECT_TRUE(p.m_bFastPreview);
    EXPECT_FALSE(p.m_bRenderGuides);
    EXPECT_EQ(p.m_nTypeID, 0u);
    EXPECT_EQ(p.m_nTargetHostId, 7);
    EXPECT_EQ(p.m_nTargetRendererId, 2);
    EXPECT_FALSE(p.m_bFlipLongitude);
    // Flip and rotation come from the chosen renderer, RenderMan with no flip and 180 degrees, and
    // not from the record's custom values.
    EXPECT_EQ(p.m_fCustomRotation, 180.0f);
    EXPECT_EQ(p.m_nExportFileFormatOptions, 2u);
    EXPECT_FALSE(p.m_bExportTiledFile);
    EXPECT_TRUE(p.m_bExportMipmappedFile);
    EXPECT_EQ(p.m_strExportColourSpace, "sRGB");
    EXPECT_EQ(p.m_nCardExportResolution, 512u);
    EXPECT_TRUE(p.m_bPrGenerateThumbnails);
    EXPECT_EQ(p.m_nPrThumbnailSize, 64u);
    EXPECT_FALSE(p.m_bPrGenerateRenderViewSnapshot);
    EXPECT_TRUE(p.m_bPrGenerateProjectFile);
    EXPECT_EQ(p.m_strPrSubfolderThumbnail, "thumbs");
    EXPECT_EQ(p.m_strPrSubfolderRenderView, "views");
    EXPECT_EQ(p.m_strPrSubfolderProjectFile, "projects");
    EXPECT_TRUE(p.m_bCanQuickRender);
    EXPECT_TRUE(dialog.isVisible());
    // Apply does not finish the dialog, so the result is still the 0 it started with.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(m_controller.Count("UpdateTitleText"), 1);
    EXPECT_EQ(m_controller.Count("SetCurrentProjectAsDirty"), 1);

    // Nothing changed: the project is not marked again; a change marks it.
    QTest::mouseClick(&Child<CButtonsApply>(), Qt::LeftButton);
    // The title is refreshed by each Apply, while the project is marked as changed only if a value
    // differs from what it already holds.
    EXPECT_EQ(m_controller.Count("UpdateTitleText"), 2);
    EXPECT_EQ(m_controller.Count("SetCurrentProjectAsDirty"), 1);
    Pick(Combo("hostCombo"), "Custom");
    Box("rotationBox").setValue(30.0);
    QTest::mouseClick(&Child<CButtonsApply>(), Qt::LeftButton);
    EXPECT_EQ(p.m_nTargetHostId, -1);
    EXPECT_EQ(p.m_fCustomRotation, 30.0f);
    EXPECT_EQ(m_controller.Count("SetCurrentProjectAsDirty"), 2);
}

TEST_F(ProductionRenderDlgTest, RenderAndCloseEndTheDialog)
{
    m_initial.m_strOutputFilename = "/maps/sky.exr";
    Open().show();
    QTest::mouseClick(&Child<CButtonsRender>(), Qt::LeftButton);
    // Render ends the dialog with 1, which tells the caller to go on; Close ends it with 0.
    EXPECT_EQ(m_pDialog->result(), 1);
    EXPECT_FALSE(m_pDialog->isVisible());

    Open().show();
    // A new dialog already has the result 0. Setting -1 first shows that Close really writes the
    // 0.
    m_pDialog->setResult(-1);
    QTest::mouseClick(&Child<CButtonsClose>(), Qt::LeftButton);
    EXPECT_EQ(m_pDialog->result(), 0);
    EXPECT_FALSE(m_pDialog->isVisible());
    // Neither Render nor Close stores anything in the project here; the choices reach it through
    // Apply.
    EXPECT_EQ(m_project.m_szFile[0], '\0');
    EXPECT_EQ(m_controller.Count("UpdateTitleText"), 0);
}

// A master file the project cannot hold whole is refused with a message, never cut.
TEST_F(ProductionRenderDlgTest, OverLongMasterFileIsRefused)
{
    // 1 + 258 = 259 characters is the longest path that fits; the "x" added next makes it one too
    // long.
    const std::string longest = "/" + std::string(258, 'm');
    m_initial.m_strOutputFilename = longest + "x";
    CProductionRenderDlg& dialog = Open();
    dialog.show();
    CMessageAnswerer answers(true);
    QTest::mouseClick(&Child<CButtonsApply>(), Qt::LeftButton);
    QTest::mouseClick(&Child<CButtonsRender>(), Qt::LeftButton);
    // An ASSERT, because the lines after it index the vector and must not run if a message is
    // missing.
    ASSERT_EQ(answers.m_vMessages.size(), 2u);
    EXPECT_NE(answers.m_vMessages[0].find("too long"), std::string::npos);
    EXPECT_NE(answers.m_vMessages[0].find("259"), std::string::npos);
    EXPECT_EQ(m_project.m_szFile[0], '\0');
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(m_controller.Count("SetCurrentProjectAsDirty"), 0);

    m_initial.m_strOutputFilename = longest;
    Open().show();
    QTest::mouseClick(&Child<CButtonsApply>(), Qt::LeftButton);
    // The same answerer is still running, so an unchanged count means that no new box appeared.
    EXPECT_EQ(answers.m_vMessages.size(), 2u);
    EXPECT_EQ(std::string(m_project.m_szFile), longest);
}

// A map narrower than two pixels cannot be rendered: Render and Apply refuse it with a message,
// whatever the texture format, and change nothing.
TEST_F(ProductionRenderDlgTest, MapWidthsBelowTwoAreRefused)
{
    m_initial.m_strOutputFilename = "/maps/sky.exr";
    m_initial.m_nPresetSizeIndex = 5;
    // A power of two, so that with RenderMan textures the area light gives no reason for a message
    // of its own.
    m_initial.m_nAreaLightResolution = 1024;
    for (const unsigned format : {0u, 2u})
    {
        UseTextureFormat(format);
        for (const int width : {0, 1})
        {
            SCOPED_TRACE(std::to_string(format) + " " + std::to_string(width));
            m_initial.m_nCustomWidth = width;
            CProductionRenderDlg& dialog = Open();
            dialog.show();
            // Made anew for each width and destroyed at the end of the round, so each round counts
            // only its own messages.
            CMessageAnswerer answers(true);
            QTest::mouseClick(&Child<CButtonsRender>(), Qt::LeftButton);
            QTest::mouseClick(&Child<CButtonsApply>(), Qt::LeftButton);
            const std::string message = "A map " + std::to_string(width) +
                                        " pixels wide cannot be rendered: the width must be at "
                                        "least 2 pixels.";
            // One message each for Render and Apply. With RenderMan textures the width of 1 is
            // itself a power of two, so the power-of-two check alone would let it pass; the
            // minimum has to be checked on its own.
            EXPECT_EQ(answers.m_vMessages, std::vector<std::string>(2, message));
            EXPECT_EQ(dialog.result(), 0);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(m_project.m_szFile[0], '\0');
            EXPECT_EQ(m_controller.Count("SetCurrentProjectAsDirty"), 0);
        }
    }

    // Two pixels, a power of two, render.
    m_initial.m_nCustomWidth = 2;
    // The texture format is still 2 from the loop, so this width passes the RenderMan check as
    // well.
    Open().show();
    CMessageAnswerer answers(true);
    QTest::mouseClick(&Child<CButtonsRender>(), Qt::LeftButton);
    EXPECT_TRUE(answers.m_vMessages.empty());
    EXPECT_EQ(m_pDialog->result(), 1);
}

// A host preset of no width keeps its slot; choosing it is refused with the same message, and
// the preset after it still renders its own width.
TEST_F(ProductionRenderDlgTest, HostPresetsBelowTwoAreRefusedInTheirSlots)
{
    // The list has two entries, so the slots are 0, 64, 64, 64 and 64.
    CLiveSettings::sm_cSettings.RegisterSettingValue("custom_export_presets", "0,64");
    m_initial.m_strOutputFilename = "/maps/sky.exr";
    const struct
    {
        int index;
        int width;
        std::vector<std::string> messages;
    } cases[] = {
        {0, 0, {"A map 0 pixels wide cannot be rendered: the width must be at least 2 pixels."}},
        {1, 64, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        m_initial.m_nPresetSizeIndex = c.index;
        CProductionRenderDlg& dialog = Open();
        dialog.show();
        CMessageAnswerer answers(true);
        QTest::mouseClick(&Child<CButtonsRender>(), Qt::LeftButton);
        EXPECT_EQ(answers.m_vMessages, c.messages);
        EXPECT_EQ(dialog.result(), c.messages.empty() ? 1 : 0);
        // The refusal does not move the selection to another preset.
        EXPECT_EQ(dialog.GetExportSizeComboIndex(), c.index);
        EXPECT_EQ(dialog.GetRenderWidth(), c.width);
    }
}

TEST_F(ProductionRenderDlgTest, RenderManTexturesNeedExr)
{
    UseTextureFormat(2);
    m_initial.m_eExportFileType = 1;
    m_initial.m_strOutputFilename = "/maps/sky.hdr";
    // Both sizes are powers of two, so the file type is the only thing left to refuse.
    m_initial.m_nPresetSizeIndex = 5;
    m_initial.m_nCustomWidth = 2048;
    m_initial.m_nAreaLightResolution = 1024;
    CProductionRenderDlg& dialog = Open();
    dialog.show();
    CMessageAnswerer answers(true);
    QTest::mouseClick(&Child<CButtonsRender>(), Qt::LeftButton);
    QTest::mouseClick(&Child<CButtonsApply>(), Qt::LeftButton);
    EXPECT_EQ(answers.m_vMessages,
              std::vector<std::string>(2, "RenderMan only supports EXR textures."));
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(m_project.m_szFile[0], '\0');
}

TEST_F(ProductionRenderDlgTest, RenderManPresetWidthBecomesACustomPowerOfTwo)
{
    UseTextureFormat(2);
    m_initial.m_strOutputFilename = "/maps/sky.exr";
    // A custom width that is not in use. The correction must start from the selected preset and
    // overwrite this value.
    m_initial.m_nCustomWidth = 777;
    m_initial.m_nAreaLightResolution = 1024;
    CProductionRenderDlg& dialog = Open();
    dialog.show();
    {
        // The block ends this answerer before the next one is made. With both alive, either timer
        // could answer the box, with No or with Yes.
        CMessageAnswerer answers(false);
        QTest::mouseClick(&Child<CButtonsRender>(), Qt::LeftButton);
        ASSERT_EQ(answers.m_vMessages.size(), 1u);
        EXPECT_NE(answers.m_vMessages[0].find("power of 2"), std::string::npos);
    }
    EXPECT_EQ(dialog.result(), 0);
    // After No the selection and the sizes are as they were, and the dialog stays open.
    EXPECT_EQ(dialog.GetExportSizeComboIndex(), 0);
    EXPECT_FALSE(Shown("customWidthBox"));
    EXPECT_EQ(dialog.GetCardExportResolution(), 1024);

    CMessageAnswerer answers(true);
    QTest::mouseClick(&Child<CButtonsRender>(), Qt::LeftButton);
    EXPECT_EQ(answers.m_vMessages.size(), 1u);
    EXPECT_EQ(dialog.result(), 1);
    // 2048 is not among the presets, so the corrected width moves the selection from the 1500
    // preset to "Custom". After Yes the same click goes on to render, without a second one.
    EXPECT_EQ(dialog.GetExportSizeComboIndex(), 5);
    EXPECT_TRUE(Shown("customWidthBox"));
    EXPECT_EQ(Box("customWidthBox").value(), 2048.0);
    EXPECT_EQ(dialog.GetRenderWidth(), 2048);
    EXPECT_EQ(dialog.GetCardExportResolution(), 1024);
}

// The corrections, through Apply: the nearest power of two by logarithm, kept within each box.
TEST_F(ProductionRenderDlgTest, RenderManCorrectionsStayWithinTheBoxes)
{
    UseTextureFormat(2);
    m_initial.m_strOutputFilename = "/maps/sky.exr";
    m_initial.m_nPresetSizeIndex = 5;
    struct
    {
        int m_nWidth;
        int m_nCard;
        int m_nCorrectedWidth;
        int m_nCorrectedCard;
    } const cases[] = {
        {1500, 1000, 2048, 1024},   {3000, 100, 4096, 128},      {5000, 1024, 4096, 1024},
        {10000, 3000, 8192, 4096},  {15000, 1000000, 16384, 524288}, {1000, 1500, 1024, 2048},
        // The box holds at most 1,000,000: 2 to the 20 is beyond it.
        {800000, 1024, 524288, 1024},
    };
    // The logarithm decides, not the distance: 3000 is closer to 2048, but its base-2 logarithm is
    // about 11.55, which rounds to 12 and gives 4096. For 800,000 it is about 19.6, which rounds
    // to 20; 2 to the 20 is 1,048,576 and exceeds the box, so the result is one power lower,
    // 524,288.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_nWidth);
        m_initial.m_nCustomWidth = c.m_nWidth;
        m_initial.m_nAreaLightResolution = c.m_nCard;
        Open().show();
        CMessageAnswerer answers(true);
        QTest::mouseClick(&Child<CButtonsApply>(), Qt::LeftButton);
        // One question covers both the width and the area light resolution.
        EXPECT_EQ(answers.m_vMessages.size(), 1u);
        EXPECT_EQ(m_project.m_nCustomWidth, static_cast<uint32_t>(c.m_nCorrectedWidth));
        EXPECT_EQ(m_project.m_nCardExportResolution, static_cast<uint32_t>(c.m_nCorrectedCard));
        // The dialog shows the corrected width too, so it agrees with what was stored in the
        // project.
        EXPECT_EQ(m_pDialog->GetRenderWidth(), c.m_nCorrectedWidth);
    }

    // Powers of two pass without a question; other texture formats are never checked.
    for (unsigned format : {2u, 0u})
    {
        UseTextureFormat(format);
        // The sizes used for format 0 are no powers of two, so they would bring up the question if
        // the check ran.
        m_initial.m_nCustomWidth = format == 2 ? 4096 : 1500;
        m_initial.m_nAreaLightResolution = format == 2 ? 256 : 1000;
        Open().show();
        // Answers No, so a question that should not appear would also stop the render and fail the
        // result check.
        CMessageAnswerer answers(false);
        QTest::mouseClick(&Child<CButtonsRender>(), Qt::LeftButton);
        EXPECT_TRUE(answers.m_vMessages.empty());
        EXPECT_EQ(m_pDialog->result(), 1);
    }
}
} // namespace
