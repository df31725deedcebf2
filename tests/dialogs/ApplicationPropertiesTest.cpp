/*
 * Runs the preferences dialog, and its folder and colour configuration rows on their own, against
 * a settings fake held in memory. The fixture writes two small colour configurations to a
 * temporary folder and gives the fake values in force and defaults. A test adjusts those answers
 * before a row or dialog starts, because they are read at the start, then works the widgets or
 * slots and looks at what was stored. Two sets of data are in play: the query answers feed the
 * rows and boxes, while m_mapSettings receives what OK writes and also supplies the stored default
 * view. A test that changes one must consider whether the other has to match.
 */
#include "dialogs/CApplicationProperties.h"
#include "dialogs/COCIOPreferenceCtrl.h"
#include "dialogs/CPreferenceCtrl.h"

#include "FakeController.h"
#include "kit/CButtonsCancel.h"
#include "kit/CButtonsOK.h"
#include "kit/CErrorDialog.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimComboBox2.h"
#include "kit/CZarimLabel.h"
#include "kit/CZarimPushButton.h"
#include "kit/KitResources.h"
#include "kit/ZarimStyleSheet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

// The fake with the answers a settings store gives: for each setting its value in force and
// source, and its default.
class CPreferencesFake : public CFakeController
{
public:
    // Pairs a text with the source reported for it; the query returns the source and hands the
    // text out through its parameter.
    struct Answer
    {
        std::string text;
        eSettingType type;
    };
    // A setting without an entry is reported as eST_NotSet, so a test only fills in what it needs.
    std::map<eSettingName, Answer> m_mapQuery;
    std::map<eSettingName, Answer> m_mapDefault;
    // The starting sizes, 646 and 128, are ones the dialog's lists offer. A size that is not
    // listed makes the dialog's Startup fail.
    unsigned m_uProxyImage = 646;
    unsigned m_uProxyCard = 128;
    float m_fSmartDolly = 1.0f;
    unsigned m_uCache = 1024;
    std::vector<std::pair<std::string, std::string>> m_vecConfigs;

    eSettingType QueryAttribute(eSettingName name, std::string& value) const override
    {
        return Find(m_mapQuery, name, value);
    }
    eSettingType GetDefaultAttribute(eSettingName name, std::string& value) const override
    {
        return Find(m_mapDefault, name, value);
    }
    // Reports the number as stored whatever it is, even when it equals the default of 1024.
    int QueryOIIOImageCacheSize(unsigned& megabytes) const override
    {
        megabytes = m_uCache;
        return eST_Stored;
    }
    int QuerySmartDollyScale(float& scale) const override
    {
        scale = m_fSmartDolly;
        return eST_Stored;
    }
    int QueryBaseProxyImageResolution(unsigned& resolution) const override
    {
        resolution = m_uProxyImage;
        return eST_Stored;
    }
    int QueryBaseProxyCardResolution(unsigned& resolution) const override
    {
        resolution = m_uProxyCard;
        return eST_Stored;
    }
    // Fixed, and independent of m_uCache, so a reset has a known target: a test that starts at
    // 4096 ends at 1024.
    int GetDefaultOIIOImageCacheSize(unsigned& megabytes) const override
    {
        megabytes = 1024;
        return eST_Default;
    }
    int GetDefaultProxyImageResolution(unsigned& resolution) const override
    {
        resolution = 646;
        return eST_Default;
    }
    void GetAllDefaultOCIOConfigs(
        std::vector<std::pair<std::string, std::string>>& configs) const override
    {
        // Appends, so entries the caller already holds stay in front of these.
        configs.insert(configs.end(), m_vecConfigs.begin(), m_vecConfigs.end());
    }

private:
    // Shared lookup for values in force and defaults. When the name is missing, value keeps what
    // the caller had in it and only the returned eST_NotSet tells of the miss.
    static eSettingType Find(const std::map<eSettingName, Answer>& answers, eSettingName name,
                             std::string& value)
    {
        const auto it = answers.find(name);
        if (it == answers.end())
            return eST_NotSet;
        value = it->second.text;
        return it->second.type;
    }
};

// A one-display configuration whose views are given.
void WriteConfig(const QString& path, const char* views)
{
    // QFile::open does not create missing folders, so the parent path has to exist first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed ASSERT returns from this helper only; the caller carries on, with the failure
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The views text is spliced in directly beneath the sRGB display, so it must bring its own
    // four-space indent and a final newline for the YAML to stay valid.
    file.write(QByteArray("ocio_profile_version: 1\nroles:\n  default: raw\n  scene_linear: raw\n"
                          "displays:\n  sRGB:\n") +
               views +
               "colorspaces:\n  - !<ColorSpace>\n    name: raw\n    family: raw\n"
               "    bitdepth: 32f\n    isdata: true\n");
}

// Closes every warning box that opens while it lives, counting them.
class CWarningAnswerer
{
public:
    CWarningAnswerer()
    {
        // The timer also fires inside a nested event loop, so a box that blocks its caller can
        // still be closed from here.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                QPointer<CErrorDialog> box = qobject_cast<CErrorDialog*>(widget);
                if (box && box->isVisible()) {
                    // The message is copied before done(), after which the box may no longer
                    // exist.
                    m_vecMessages.push_back(box->m_strMessage);
                    box->done(0);
                    // Handles one box per tick. Closing it may destroy other widgets in the list
                    // being walked, so the next box waits for a fresh list 20 ms later.
                    return;
                }
            }
        });
        m_timer.start(20);
    }
    // One entry per closed box, in the order of closing, so its size is the number of warnings
    // seen.
    std::vector<std::string> m_vecMessages;

private:
    // Declared last and therefore destroyed first, which ends the connection before the vector its
    // handler writes to is gone.
    QTimer m_timer;
};

// GoogleTest builds a new fixture for each test, so every test has its own folder and fake, and
// changes to the answers do not carry over. The temporary folder is removed with the fixture, so
// its paths hold only within one test.
class ApplicationPropertiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_strPresets = (m_folder.path() + "/presets").toStdString();
        m_strOther = (m_folder.path() + "/Other").toStdString();
        QDir().mkpath(QString::fromStdString(m_strPresets));
        QDir().mkpath(QString::fromStdString(m_strOther));
        m_strConfigA = (m_folder.path() + "/OCIOConfigs/alpha/config.ocio").toStdString();
        m_strConfigB = (m_folder.path() + "/OCIOConfigs/beta/config.ocio").toStdString();
        WriteConfig(QString::fromStdString(m_strConfigA),
                    "    - !<View> {name: Raw, colorspace: raw}\n"
                    "    - !<View> {name: Film, colorspace: raw}\n");
        WriteConfig(QString::fromStdString(m_strConfigB),
                    "    - !<View> {name: Log, colorspace: raw}\n");
        // The order matters: beta is picked by index 1 in the test that switches configurations.
        m_fake.m_vecConfigs = {{"alpha", m_strConfigA}, {"beta", m_strConfigB}};
        // This value ends in a slash while m_strPresets does not, so choosing m_strPresets again
        // also checks that the two spellings count as the same folder.
        m_fake.m_mapQuery[IGlobalData::eSN_PresetsDirectory] = {m_strPresets + "/",
                                                               IGlobalData::eST_Stored};
        m_fake.m_mapDefault[IGlobalData::eSN_PresetsDirectory] = {"/home/user/presets/",
                                                                 IGlobalData::eST_Default};
        // In force and default are the same here and the source is the default, so this row starts
        // with no stored value to remove.
        m_fake.m_mapQuery[IGlobalData::eSN_ProxyImageDirectory] = {"/tmp/",
                                                                  IGlobalData::eST_Default};
        m_fake.m_mapDefault[IGlobalData::eSN_ProxyImageDirectory] = {"/tmp/",
                                                                    IGlobalData::eST_Default};
        // The value in force is alpha and the default is beta, so a reset really changes the
        // configuration.
        m_fake.m_mapQuery[IGlobalData::eSN_OCIOConfig] = {m_strConfigA, IGlobalData::eST_Stored};
        m_fake.m_mapDefault[IGlobalData::eSN_OCIOConfig] = {m_strConfigB,
                                                           IGlobalData::eST_Default};
        // Mirrors the two answers marked as stored. Without these keys, the reset test could not
        // tell a removal from a setting that was never there.
        m_fake.m_mapSettings["OCIOConfig"] = m_strConfigA;
        m_fake.m_mapSettings["PresetDir"] = m_strPresets;
    }

    // Gives a started dialog in which the one fake fills three constructor parameters. The check
    // is an EXPECT because ASSERT needs a void function, so a failed start is recorded and the
    // dialog is still returned.
    std::unique_ptr<CApplicationProperties> Started()
    {
        auto dialog = std::make_unique<CApplicationProperties>("MW", nullptr, m_fake, m_fake,
                                                               m_fake);
        EXPECT_TRUE(dialog->Startup());
        return dialog;
    }

    // Asks about the key itself; Stored hands back only a text and so cannot report that a key is
    // missing.
    bool Has(const char* key) const { return m_fake.m_mapSettings.count(key) != 0; }
    std::string Stored(const char* key) const
    {
        std::string value;
        m_fake.GetSetting(key, value);
        return value;
    }

    QTemporaryDir m_folder;
    CPreferencesFake m_fake;
    std::string m_strPresets, m_strOther, m_strConfigA, m_strConfigB;
};

// The expected look of the folder row for one source of its value. Only a stored value appears as
// the field's text; a default or environment value appears as the placeholder, and an unset one as
// neither.
struct FolderCase
{
    IGlobalData::eSettingType type;
    const char* text;
    const char* placeholder;
    // Kept apart from open because an environment value hides the button panel while its folder
    // can still be opened.
    bool buttons;
    bool open;
    // Null when the label panel should be hidden, otherwise a part of the label's text.
    const char* label;
};

} // namespace

TEST_F(ApplicationPropertiesTest, FolderRowShowsWhereItsValueComesFrom)
{
    const FolderCase cases[] = {
        {IGlobalData::eST_Default, "", "/data/presets/", true, true, nullptr},
        {IGlobalData::eST_Stored, "/data/presets/", "", true, true, nullptr},
        {IGlobalData::eST_Environment, "", "/data/presets/", false, true,
         "Via Environment Variable"},
        {IGlobalData::eST_NotSet, "", "", false, false, "Not Set"},
    };
    for (const FolderCase& c : cases) {
        // The same checks run for every source, so a failure needs the source's value to show
        // which case it belongs to.
        SCOPED_TRACE(c.type);
        m_fake.m_mapQuery[IGlobalData::eSN_PresetsDirectory] = {"/data/presets/", c.type};
        CPreferenceCtrl row(nullptr, m_fake, m_fake, IGlobalData::eSN_PresetsDirectory, m_fake);
        ASSERT_TRUE(row.Startup(true));
        EXPECT_EQ(row.m_pPathField->text().toStdString(), c.text);
        EXPECT_EQ(row.m_pPathField->placeholderText().toStdString(), c.placeholder);
        // isVisibleTo() tells whether the panel would be visible if the row were, so the row never
        // has to be shown.
        EXPECT_EQ(row.m_pButtonPanel->isVisibleTo(&row), c.buttons);
        EXPECT_EQ(row.m_pOpenButton->isVisibleTo(&row), c.open);
        EXPECT_EQ(row.m_pLabelPanel->isVisibleTo(&row), c.label != nullptr);
        if (c.label) {
            EXPECT_TRUE(row.m_pSourceLabel->text().contains(c.label));
        }
        EXPECT_EQ(row.GetCurSettingType(), c.type);
        // Going back to the default only means something for a stored value: that row becomes
        // dirty and asks for its setting to be removed, while the other three sources stay
        // unchanged.
        row.DefaultPreference();
        EXPECT_EQ(row.IsDirty(), c.type == IGlobalData::eST_Stored);
        EXPECT_EQ(row.RemoveSetting(), c.type == IGlobalData::eST_Stored);
    }
}

TEST_F(ApplicationPropertiesTest, ChoosingAFolderComparesCanonicalPathsCaseSensitively)
{
    CPreferenceCtrl row(nullptr, m_fake, m_fake, IGlobalData::eSN_PresetsDirectory, m_fake);
    ASSERT_TRUE(row.Startup(true));
    QSignalSpy refreshed(&row, &CPreferenceCtrl::signalRefreshPreference);
    row.ApplyChosenFolder(m_strPresets);
    // Resolves through ".." to the folder already in force, so neither this call nor the one
    // before it may mark the row or emit the signal.
    row.ApplyChosenFolder(m_strPresets + "/../presets");
    EXPECT_FALSE(row.IsDirty());
    EXPECT_EQ(refreshed.count(), 0);

    // Leaves a removal pending, which the next chosen folder has to cancel: RemoveSetting() goes
    // from true to false while the row stays dirty.
    row.DefaultPreference();
    EXPECT_TRUE(row.RemoveSetting());
    EXPECT_EQ(row.m_pPathField->placeholderText().toStdString(), "/home/user/presets/");
    // Differs from the folder in force by letter case alone and must still count as another
    // folder.
    const std::string upper = m_folder.path().toStdString() + "/PRESETS";
    row.ApplyChosenFolder(upper);
    EXPECT_TRUE(row.IsDirty());
    EXPECT_FALSE(row.RemoveSetting());
    EXPECT_EQ(row.GetPreference(), upper);
    EXPECT_EQ(row.m_pPathField->text().toStdString(), upper);
    // The reset and the new choice together account for a single signal.
    EXPECT_EQ(refreshed.count(), 1);

    // Holds UTF-8 bytes outside ASCII, which must survive both the way into the field and the way
    // back out as a preference.
    const std::string accented = m_folder.path().toStdString() + "/Pr\xc3\xa9sets \xe5\x85\x89";
    row.ApplyChosenFolder(accented);
    EXPECT_EQ(row.GetPreference(), accented);
    EXPECT_EQ(row.m_pPathField->text(), QString::fromUtf8(accented.c_str()));
}

// Under the program's style sheet, which frames labels, a row's source label shows its longest
// text whole: the label is as wide as it measures itself and lies within its panel.
TEST_F(ApplicationPropertiesTest, SourceLabelsHoldTheirLongestTextUnderTheStyleSheet)
{
    struct CStyleSheet
    {
        CStyleSheet()
        {
            RegisterKitResources();
            qApp->setStyleSheet(gpStyleSheet);
        }
        // The style sheet belongs to the whole application. Clearing it in a destructor also
        // covers the early return of a failed ASSERT, so later tests run without it.
        ~CStyleSheet() { qApp->setStyleSheet(QString()); }
    } sheet;
    m_fake.m_mapQuery[IGlobalData::eSN_PresetsDirectory] = {"/data/presets/",
                                                           IGlobalData::eST_Environment};
    m_fake.m_mapQuery[IGlobalData::eSN_OCIOConfig] = {"/env/config.ocio",
                                                     IGlobalData::eST_Environment};
    CPreferenceCtrl folder(nullptr, m_fake, m_fake, IGlobalData::eSN_PresetsDirectory, m_fake);
    COCIOPreferenceCtrl colour(nullptr, m_fake, m_fake, IGlobalData::eSN_OCIOConfig, m_fake);
    ASSERT_TRUE(folder.Startup(true));
    ASSERT_TRUE(colour.Startup());
    for (QWidget* row : {static_cast<QWidget*>(&folder), static_cast<QWidget*>(&colour)}) {
        row->resize(700, 30);
        row->show();
        // Widths and positions are only meaningful once the row has been shown and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(row));
    }
    for (CZarimLabel* label : {folder.m_pSourceLabel, colour.m_pSourceLabel}) {
        ASSERT_TRUE(label->text().contains("Via Environment Variable"));
        EXPECT_GE(label->width(), label->sizeHint().width());
        // Moves the label's rectangle into its panel's coordinates; a label that is wide enough
        // could still be cut off by the panel's edge.
        const QRect shown(label->mapTo(label->parentWidget(), QPoint()), label->size());
        EXPECT_TRUE(label->parentWidget()->rect().contains(shown));
    }
}

TEST_F(ApplicationPropertiesTest, ColourConfigurationRowBySource)
{
    {
        COCIOPreferenceCtrl row(nullptr, m_fake, m_fake, IGlobalData::eSN_OCIOConfig, m_fake);
        ASSERT_TRUE(row.Startup());
        EXPECT_TRUE(row.m_pConfigList->isVisibleTo(&row));
        EXPECT_FALSE(row.m_pFieldPanel->isVisibleTo(&row));
        // The list shows the configuration by its name, whereas GetPreference() gives the path
        // behind it.
        EXPECT_EQ(row.m_pConfigList->m_strCurrentText, "alpha");
        EXPECT_EQ(row.GetPreference(), m_strConfigA);
        EXPECT_FALSE(row.IsDirty());
    }
    // The earlier row lives in its own block and is gone by now; a new row is needed to pick up
    // the changed answer.
    m_fake.m_mapQuery[IGlobalData::eSN_OCIOConfig] = {"/env/config.ocio",
                                                     IGlobalData::eST_Environment};
    {
        COCIOPreferenceCtrl row(nullptr, m_fake, m_fake, IGlobalData::eSN_OCIOConfig, m_fake);
        ASSERT_TRUE(row.Startup());
        EXPECT_TRUE(row.m_pFieldPanel->isVisibleTo(&row));
        EXPECT_FALSE(row.m_pConfigList->isVisibleTo(&row));
        EXPECT_EQ(row.m_pField->placeholderText(), "/env/config.ocio");
        EXPECT_TRUE(row.m_pSourceLabel->text().contains("Via Environment Variable"));
        // An environment value is only displayed, so the row offers no preference of its own.
        EXPECT_EQ(row.GetPreference(), "");
    }
    m_fake.m_mapQuery[IGlobalData::eSN_OCIOConfig] = {"", IGlobalData::eST_NotSet};
    {
        COCIOPreferenceCtrl row(nullptr, m_fake, m_fake, IGlobalData::eSN_OCIOConfig, m_fake);
        ASSERT_TRUE(row.Startup());
        EXPECT_FALSE(row.m_pFieldPanel->isVisibleTo(&row));
        EXPECT_FALSE(row.m_pConfigList->isVisibleTo(&row));
    }
}

// The log row shows the log file's path from the environment, and its caption says so.
TEST_F(ApplicationPropertiesTest, LogRowIsCaptionedAsTheFileItShows)
{
    m_fake.m_mapQuery[IGlobalData::eSN_LogFile] = {"/var/log/lumerin/program.log",
                                                  IGlobalData::eST_Environment};
    auto dialog = Started();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_EQ(dialog->m_pLogDirectoryRow->m_pPathField->placeholderText(),
              "/var/log/lumerin/program.log");
    const QWidget* row = dialog->m_pLogDirectoryRow;
    // Caption and row may have different parents, so their vertical centres are compared in the
    // dialog's coordinates.
    const auto middle = [&](const QWidget* w) {
        return w->mapTo(dialog.get(), QPoint(0, w->height() / 2)).y();
    };
    QStringList captions;
    // Finds the caption by position, not by a member: a visible label that starts left of the row
    // and whose centre is less than 4 pixels from the row's centre. Centres at 100 and 103 match,
    // 100 and 104 do not.
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisible() && std::abs(middle(label) - middle(row)) < 4 &&
            label->mapTo(dialog.get(), QPoint()).x() < row->mapTo(dialog.get(), QPoint()).x())
            captions << label->text().trimmed();
    // Comparing the whole list also fails if a second label sits on the same line.
    EXPECT_EQ(captions, QStringList{"Log File:"});
}

TEST_F(ApplicationPropertiesTest, OkWithoutChangesStoresOnlyTheDefaultView)
{
    m_fake.m_mapSettings["OCIODefaultView"] = "Film (sRGB)";
    auto dialog = Started();
    EXPECT_EQ(dialog->m_pDefaultViewList->currentText(), "Film (sRGB)");
    // The two views that alpha defines for its single display, Raw and Film.
    EXPECT_EQ(dialog->m_pDefaultViewList->count(), 2);
    EXPECT_EQ(dialog->windowTitle(), "Lumerin Preferences");
    // Copied after the start, so the comparison covers only what OK does.
    const auto before = m_fake.m_mapSettings;
    // Must exist before the click: a warning that opened during OK would be closed and counted,
    // and the check below would then report it.
    CWarningAnswerer warnings;
    QTest::mouseClick(dialog->m_pOkButton, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_EQ(m_fake.m_mapSettings, before);
    EXPECT_TRUE(warnings.m_vecMessages.empty());
}

// What the dialog shows in place of a value it cannot show is not stored by an OK without
// edits: a cache size beyond the box's range, a view the configuration lacks.
TEST_F(ApplicationPropertiesTest, OkWithoutEditsStoresNothingThatChangedOnItsOwn)
{
    m_fake.m_uCache = 200000;
    m_fake.m_mapSettings["OCIODefaultView"] = "Gone (sRGB)";
    auto dialog = Started();
    // 200000 lies beyond the box's upper limit and is shown as 100000.
    EXPECT_EQ(dialog->m_pImageCacheBox->value(), 100000.0);
    // Alpha has no view called Gone, so its first view is shown in its place.
    EXPECT_EQ(dialog->m_pDefaultViewList->currentText(), "Raw (sRGB)");
    const auto before = m_fake.m_mapSettings;
    dialog->slotOkButtonPressed();
    // Neither 100000 nor "Raw (sRGB)" was entered by a user, so the stored values have to survive.
    EXPECT_EQ(m_fake.m_mapSettings, before);

    // Edits are stored as ever.
    auto edited = Started();
    edited->m_pImageCacheBox->setValue(5000);
    edited->m_pDefaultViewList->setCurrentText("Film (sRGB)");
    edited->slotOkButtonPressed();
    EXPECT_EQ(Stored("oiioimagecachesize"), "5000");
    EXPECT_EQ(Stored("OCIODefaultView"), "Film (sRGB)");
}

TEST_F(ApplicationPropertiesTest, ChangedValuesAreStoredAndOnlyFoldersWarn)
{
    auto dialog = Started();
    CWarningAnswerer warnings;
    dialog->m_pImageCacheBox->setValue(2048);
    dialog->m_pProxyMapSizeList->setCurrentText("3000");
    dialog->m_pProxyCardSizeList->setCurrentText("512");
    dialog->m_pSmartDollyList->setCurrentText("0.01");
    dialog->slotOkButtonPressed();
    EXPECT_EQ(Stored("oiioimagecachesize"), "2048");
    EXPECT_EQ(Stored("TempFileRes"), "3000");
    EXPECT_EQ(Stored("TempCardRes"), "512");
    // Compared as a number because the text form of a stored float is not fixed by this test.
    EXPECT_FLOAT_EQ(std::stof(Stored("SmartDollyScale")), 0.01f);
    EXPECT_FALSE(Has("OCIODefaultView")) << "the view shown at the start was not changed";
    EXPECT_TRUE(warnings.m_vecMessages.empty());

    auto second = Started();
    // The numbers changed above gave no warning, so the one message counted after this OK comes
    // from the folder.
    second->m_pProxyFolderRow->ApplyChosenFolder(m_strOther);
    second->slotOkButtonPressed();
    EXPECT_EQ(Stored("ProxyImageDir"), m_strOther);
    // An ASSERT, since the next check reads the first element and must not run on an empty vector.
    ASSERT_EQ(warnings.m_vecMessages.size(), 1u);
    EXPECT_EQ(warnings.m_vecMessages[0], "Some of the settings you've altered will require a "
                                         "restart of Lumerin to take effect.");
}

TEST_F(ApplicationPropertiesTest, ResetAllThenOkGoesBackToTheDefaults)
{
    // All four numbers start away from the fixture's usual values, so a reset that missed one
    // would show up in the checks below.
    m_fake.m_uCache = 4096;
    m_fake.m_uProxyImage = 1500;
    m_fake.m_uProxyCard = 64;
    m_fake.m_fSmartDolly = 10.0f;
    auto dialog = Started();
    CWarningAnswerer warnings;
    dialog->slotResetAllButtonPressed();
    EXPECT_EQ(dialog->m_pImageCacheBox->value(), 1024.0);
    // The card size stays at 64 through the reset. Being unchanged, it is not written by OK
    // either, which is why TempCardRes is absent below.
    EXPECT_EQ(dialog->m_pProxyCardSizeList->currentText(), "64");
    dialog->slotOkButtonPressed();
    // The two paths go back to their defaults by having their keys removed, while the cache size,
    // proxy size and dolly scale are written out as numbers.
    EXPECT_FALSE(Has("PresetDir"));
    EXPECT_FALSE(Has("OCIOConfig"));
    EXPECT_FALSE(Has("TempCardRes"));
    EXPECT_EQ(Stored("oiioimagecachesize"), "1024");
    EXPECT_EQ(Stored("TempFileRes"), "646");
    EXPECT_FLOAT_EQ(std::stof(Stored("SmartDollyScale")), 1.0f);
    // Two stored paths are reset in this one OK, yet a single warning covers them.
    EXPECT_EQ(warnings.m_vecMessages.size(), 1u);
}

TEST_F(ApplicationPropertiesTest, CancelStoresNothingEvenAfterReset)
{
    auto dialog = Started();
    const auto before = m_fake.m_mapSettings;
    // The reset alone reaches only the widgets and rows; the store is not touched until OK, so
    // Cancel has nothing to undo.
    dialog->slotResetAllButtonPressed();
    QTest::mouseClick(dialog->m_pCancelButton, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(m_fake.m_mapSettings, before);
}

TEST_F(ApplicationPropertiesTest, UnlistedProxySizesRefuseToStart)
{
    m_fake.m_uProxyImage = 2000;
    // Built by hand because Started() expects the start to succeed.
    CApplicationProperties images("MW", nullptr, m_fake, m_fake, m_fake);
    EXPECT_FALSE(images.Startup());
    // Puts the listed size back so that the card size alone can be the cause of the second
    // refusal.
    m_fake.m_uProxyImage = 646;
    m_fake.m_uProxyCard = 100;
    CApplicationProperties cards("MW", nullptr, m_fake, m_fake, m_fake);
    EXPECT_FALSE(cards.Startup());
}

TEST_F(ApplicationPropertiesTest, UnlistedSmartDollyScaleOpensAtOne)
{
    m_fake.m_fSmartDolly = 3.0f;
    auto dialog = Started();
    // 3 is not in the list, and unlike an unlisted proxy size it does not stop the dialog: the
    // list falls back to 1.
    EXPECT_EQ(dialog->m_pSmartDollyList->currentText(), "1");
    dialog->slotOkButtonPressed();
    // std::stof throws on an empty text, so this also needs the key to be present; the fixture
    // itself puts none there.
    EXPECT_FLOAT_EQ(std::stof(Stored("SmartDollyScale")), 1.0f);
}

TEST_F(ApplicationPropertiesTest, AnotherConfigurationRefillsTheViews)
{
    m_fake.m_mapSettings["OCIODefaultView"] = "Film (sRGB)";
    auto dialog = Started();
    dialog->m_pOCIORow->m_pConfigList->setCurrentIndex(1);
    // The slot is called by hand after the index is set; the views are expected to be refilled
    // once both have run.
    dialog->m_pOCIORow->slotComboBoxIndexChanged("beta");
    EXPECT_EQ(dialog->m_pDefaultViewList->count(), 1);
    // Beta defines only Log, so the Film view stored for alpha cannot be kept.
    EXPECT_EQ(dialog->m_pDefaultViewList->currentText(), "Log (sRGB)");
    dialog->slotOkButtonPressed();
    EXPECT_EQ(Stored("OCIOConfig"), m_strConfigB);
    // This view changed because the user picked another configuration, so here OK does store it.
    EXPECT_EQ(Stored("OCIODefaultView"), "Log (sRGB)");
}

TEST_F(ApplicationPropertiesTest, ABrokenConfigurationLeavesTheStoredViewAlone)
{
    QFile broken(QString::fromStdString(m_strConfigA));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The bracket is never closed, so the text cannot be parsed as YAML.
    broken.write("not a configuration: [\n");
    // Closing flushes the text to disk before the dialog reads the file.
    broken.close();
    m_fake.m_mapSettings["OCIODefaultView"] = "Film (sRGB)";
    auto dialog = Started();
    // With no views to offer, the list has no current text, and OK must not write that emptiness
    // over the stored view.
    EXPECT_EQ(dialog->m_pDefaultViewList->count(), 0);
    dialog->slotOkButtonPressed();
    EXPECT_EQ(Stored("OCIODefaultView"), "Film (sRGB)");
    EXPECT_EQ(Stored("OCIOConfig"), m_strConfigA);
}

// The image cache box has its unit and the restart note beside it, whole; an entry that is
// empty, zero or out of range is told in the note, and OK refuses it: the dialog stays open with
// the entry (or the size the box put back) selected and nothing is stored, until a size in range
// is typed.
TEST_F(ApplicationPropertiesTest, ImageCacheEntryIsToldBesideTheBox)
{
    const struct
    {
        const char* typed;
        const char* note;
        // Whether OK is expected to keep the dialog open for this entry.
        bool refused;
    } cases[] = {
        {"", "Invalid Setting: 1 to 100000", true},
        {"0", "Invalid Setting: 1 to 100000", true},
        {"250000", "Invalid Setting: 1 to 100000", true},
        {"2048", "Restart Required", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The case before may have stored a size, and the check that a refused entry stores
        // nothing needs the key to be absent.
        m_fake.m_mapSettings.erase("oiioimagecachesize");
        auto dialog = Started();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        CFloatingPointEditBox* box = dialog->m_pImageCacheBox;
        CZarimLabel* note = dialog->m_pImageCacheNote;
        CZarimLabel* unit = nullptr;
        // The label texts carry markup, so matching the angle brackets on both sides finds the
        // label whose element holds exactly MB.
        for (CZarimLabel* label : dialog->findChildren<CZarimLabel*>())
            if (label->text().contains(">MB<"))
                unit = label;
        ASSERT_NE(unit, nullptr);
        EXPECT_TRUE(note->text().contains(">Restart Required<")) << note->text().toStdString();
        // Left to right on the box's line: the box, the unit, the note.
        const auto left = [&](QWidget* w) { return w->mapTo(dialog.get(), QPoint()).x(); };
        const auto top = [&](QWidget* w) { return w->mapTo(dialog.get(), QPoint()).y(); };
        EXPECT_GE(left(unit), left(box) + box->width());
        EXPECT_GE(left(note), left(unit) + unit->width());
        EXPECT_LT(std::abs(top(note) + note->height() / 2 - top(box) - box->height() / 2), 4);

        box->setFocus();
        // Selecting everything lets one Backspace clear the box. The empty case then types nothing
        // and leaves it blank.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, c.typed);
        // Checked before OK is pressed: the note has to follow the typing itself.
        EXPECT_TRUE(note->text().contains(QString(">") + c.note + "<"))
            << note->text().toStdString();
        EXPECT_TRUE(note->isVisible());
        // Measures the plain words, without markup, against the room inside the label's frame, so
        // a note that is cut off fails.
        EXPECT_LE(note->fontMetrics().horizontalAdvance(c.note),
                  note->contentsRect().width());
        EXPECT_LE(left(note) + note->width(), dialog->width());
        QTest::mouseClick(dialog->m_pOkButton, Qt::LeftButton);
        if (c.refused) {
            EXPECT_TRUE(dialog->isVisible());
            // A refusal must leave the result untouched as well as the window open.
            EXPECT_NE(dialog->result(), QDialog::Accepted);
            EXPECT_FALSE(Has("oiioimagecachesize"));
            EXPECT_TRUE(box->hasFocus());
            // An entry the box cannot take is put back as the focus leaves it.
            EXPECT_EQ(box->findChild<QLineEdit*>()->selectedText(),
                      *c.typed ? QString(c.typed) : QString("1024"));
            EXPECT_TRUE(note->text().contains(QString(">") + c.note + "<"));
            // Works only because the refused entry is left selected: one Backspace removes all of
            // it, and 3000 does not get appended to the old digits.
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClicks(box, "3000");
            QTest::mouseClick(dialog->m_pOkButton, Qt::LeftButton);
        }
        // Reached by both kinds of case, either straight from the first OK or after 3000 was typed
        // and OK pressed again.
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(Stored("oiioimagecachesize"), c.refused ? "3000" : c.typed);
    }
}
