// The About box and the preferences as the controller opens them, and what the program does
// after the preferences' OK.
#include "CleanSettings.h"

#include "app/CMainUI.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/CApplicationProperties.h"
#include "dialogs/COCIOPreferenceCtrl.h"
#include "dialogs/CPreferenceCtrl.h"
#include "kit/CButtonsOK.h"
#include "kit/CErrorDialog.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimComboBox2.h"
#include "kit/CZarimLabel.h"
#include "kit/KitResources.h"
#include "kit/ZarimStyleSheet.h"
#include "pictures/CPictureDecoder.h"
#include "render/CRenderManager.h"
#include "views/CCanvasView.h"
#include "views/CHdrCanvas.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Finds the first visible dialog of the type as soon as it runs and hands it to answer.
template <typename Dialog>
void AnswerWhenShown(std::function<void(Dialog&)> answer)
{
    // The timer lives on the heap because this function returns before any dialog exists. Callers
    // install the watch first and then call the slot that runs the dialog: that slot blocks in the
    // dialog's own event loop, which is where the timer gets to fire.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            QPointer<Dialog> dialog = qobject_cast<Dialog*>(widget);
            if (dialog && dialog->isVisible()) {
                // Stopped before answer runs, because an answer may itself spin the event loop, as
                // GrabOverTheStudio does for 200 ms, and a running timer would then answer the
                // same dialog again. deleteLater is used since the timer is still inside its own
                // timeout signal.
                timer->stop();
                timer->deleteLater();
                answer(*dialog);
                // The loop must end here: the answer has usually closed the dialog, and other
                // pointers in the list taken before it may no longer be valid.
                return;
            }
        }
    });
    timer->start(20);
}

// Gives each test a started controller over temporary folders. Tests reach the dialogs through the
// controller's menu slots and read the results from the settings store, the dialog's public
// members or the renderer's state.
class PreferencesControllerTest : public ::testing::Test
{
protected:
    // The order matters: on Unix, QSettings takes its user folder from XDG_CONFIG_HOME when it
    // first works out its paths, so the variable is set before the controller, or anything else
    // here, opens a store. A failed ASSERT skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        ASSERT_TRUE(m_config.isValid());
        setenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit().constData(), 1);
        UseCleanSettings(m_data.path());
        m_controller = std::make_unique<CMainUI>();
        ASSERT_TRUE(m_controller->Startup(eSUM_Standalone));
    }

    void TearDown() override
    {
        // The controller goes before the store is cleared, so that nothing it might save on its
        // way out is left for the next test. After a SetUp that failed early the pointer is null
        // and reset() does nothing.
        m_controller.reset();
        QSettings("Tessmoor", "LumerinV5").clear();
    }

    // Returns the texts of the dialog's labels in the order of m_apLines. The callback can fill
    // the local vector by reference because the slot comes back only after the OK click has ended
    // the dialog.
    std::vector<std::string> AboutLines()
    {
        std::vector<std::string> lines;
        AnswerWhenShown<CAboutDlg>([&lines](CAboutDlg& about) {
            for (const QLabel* label : about.m_apLines)
                lines.push_back(label->text().toStdString());
            QTest::mouseClick(about.m_pOkButton, Qt::LeftButton);
        });
        m_controller->slotMenuHelpAbout();
        return lines;
    }

    // Opens the preferences and applies them as they are: the messages of the boxes that follow
    // (waiting up to 5 s for the first).
    std::vector<std::string> WarningsOfAppliedPreferences()
    {
        std::vector<std::string> warnings;
        AnswerWhenShown<CApplicationProperties>([&](CApplicationProperties& preferences) {
            // The watch for the box is set before OK is clicked, since a box that opens during the
            // click would otherwise block with nobody to close it. One watch answers one box, so a
            // test that expects a warning gets a single message here.
            AnswerWhenShown<CErrorDialog>([&](CErrorDialog& box) {
                // Copied out before the box is dismissed, as the box may not outlive its OK.
                warnings.push_back(box.m_strMessage);
                box.slotOkButtonPressed();
            });
            QTest::mouseClick(preferences.m_pOkButton, Qt::LeftButton);
        });
        m_controller->slotMenuProjectPreferences();
        QElapsedTimer waited;
        waited.start();
        // A box may come up only after the slot has returned. Pumping events lets it open and lets
        // the inner timer find it; with no box at all the list comes back empty and the callers'
        // size check fails.
        while (warnings.empty() && waited.elapsed() < 5000)
            QCoreApplication::processEvents();
        return warnings;
    }

    // Both folders are declared before the controller. Members are destroyed in reverse order, so
    // the folders would still exist while the controller goes, even without the reset in TearDown.
    QTemporaryDir m_data;
    QTemporaryDir m_config;
    // Rows of the renderer's map the canvas keeps for the live updates.
    unsigned LiveHeight() const
    {
        return m_controller->GetCanvasView()->GetCanvas()->GetGlowvexRenderData().GetHeight();
    }

    std::unique_ptr<CMainUI> m_controller;
};

// The studio with the dialog over it, saved for a look.
void GrabOverTheStudio(QWidget& window, QDialog& dialog, const char* name)
{
    // Events are pumped for 200 ms so that the dialog is laid out and painted before it is
    // grabbed.
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 200)
        QCoreApplication::processEvents();
    QPixmap studio = window.grab();
    QPainter painter(&studio);
    // The dialog is a window of its own and is missing from the main window's grab, so it is
    // painted on. Both positions are in screen coordinates: a dialog at (500, 300) over a window
    // at (100, 50) lands at (400, 250).
    painter.drawPixmap(dialog.geometry().topLeft() - window.geometry().topLeft(), dialog.grab());
    // The painter has to let go of the pixmap before the pixmap is saved.
    painter.end();
    const QString folder = QString(TEST_OUTPUT_DIR);
    // Saving a pixmap does not create folders. mkpath also succeeds when the folder is already
    // there.
    QDir().mkpath(folder);
    EXPECT_TRUE(studio.save(folder + "/" + name));
    EXPECT_TRUE(dialog.grab().save(folder + "/dialog-" + name));
}

} // namespace

TEST_F(PreferencesControllerTest, BothDialogsAreModalOverTheMainWindow)
{
    m_controller->ShowWindow(true);
    QWidget* window = m_controller->GetMainWindow();
    bool modal = false;
    AnswerWhenShown<CAboutDlg>([&](CAboutDlg& about) {
        modal = about.isModal() && about.parentWidget() == window;
        GrabOverTheStudio(*window, about, "about.png");
        about.slotOkButtonPressed();
    });
    m_controller->slotMenuHelpAbout();
    EXPECT_TRUE(modal);
    // Set back so that the second half cannot pass on the first dialog's result: if the
    // preferences never appear, the flag stays false.
    modal = false;
    AnswerWhenShown<CApplicationProperties>([&](CApplicationProperties& preferences) {
        modal = preferences.isModal() && preferences.parentWidget() == window;
        GrabOverTheStudio(*window, preferences, "preferences.png");
        preferences.slotCancelButtonPressed();
    });
    m_controller->slotMenuProjectPreferences();
    EXPECT_TRUE(modal);
}

TEST_F(PreferencesControllerTest, AboutShowsNoHostAndTheProjectsSavedName)
{
    std::vector<std::string> lines = AboutLines();
    // Fatal, because the checks below index up to lines[4].
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "Current Plugin Version: N/A");
    EXPECT_EQ(lines[3], "--- Current project not saved ---");
    EXPECT_EQ(lines[4], "API Version: N/A");

    // No project file is written at this path. The dialog is expected to show the last part of it,
    // without the folder.
    m_controller->SetCurrentProjectFile(m_data.path().toStdString() + "/studio.qmb");
    lines = AboutLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "Project: studio.qmb");
}

TEST_F(PreferencesControllerTest, OkStoresTheProxySizeAndTheProgramAppliesIt)
{
    AnswerWhenShown<CApplicationProperties>([](CApplicationProperties& preferences) {
        preferences.m_pProxyMapSizeList->setCurrentText("3000");
        QTest::mouseClick(preferences.m_pOkButton, Qt::LeftButton);
    });
    m_controller->slotMenuProjectPreferences();

    QSettings store("Tessmoor", "LumerinV5");
    store.sync();
    // Opening the file by name leaves out the fallbacks that a store opened by organisation and
    // application consults, so a value found here was really written to this file. The sync()
    // before it flushes what is pending.
    QSettings file(store.fileName(), QSettings::IniFormat);
    EXPECT_EQ(file.value("TempFileRes").toString(), "3000");
    // The map is half as high as it is wide, so a width of 3000 gives 1500 rows. The new size
    // arrives through the event loop some time after OK, hence the wait of up to 30 s that keeps
    // handling events.
    EXPECT_TRUE(QTest::qWaitFor([this] { return LiveHeight() == 1500u; }, 30000))
        << LiveHeight();
    EXPECT_FALSE(m_controller->GetMainRenderManager().IsPaused());
    EXPECT_FALSE(m_controller->GetCanvasRenderManager().IsPaused());
    EXPECT_FALSE(m_controller->GetLiveRenderManager().IsPaused());
}

// Under the program's style sheet, which frames labels, the rows whose values come from the
// environment say so in labels that hold their whole text; the studio with the dialog over it,
// as large as the screen, is kept for a look.
TEST_F(PreferencesControllerTest, EnvironmentSourceLabelsHoldTheirText)
{
    // The style sheet belongs to the whole application, so the destructor takes it off again
    // however the test ends; later tests would otherwise run with framed labels.
    struct CStyleSheet
    {
        CStyleSheet()
        {
            RegisterKitResources();
            qApp->setStyleSheet(gpStyleSheet);
        }
        ~CStyleSheet() { qApp->setStyleSheet(QString()); }
    } sheet;
    setenv("ZARIM_TEMPRENDER_DIR", "/srv/proxies", 1);
    // setenv copies the text, so the temporary byte array may go at the end of the statement. Both
    // variables have to be set before the preferences open.
    setenv("OCIO",
           (QCoreApplication::applicationDirPath() + "/OCIOConfigs/nuke-default/config.ocio")
               .toLocal8Bit()
               .constData(),
           1);
    m_controller->ShowWindow(true);
    QWidget* window = m_controller->GetMainWindow();
    window->resize(QGuiApplication::primaryScreen()->availableGeometry().size());
    int labels = 0;
    AnswerWhenShown<CApplicationProperties>([&](CApplicationProperties& preferences) {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const QString name = QString("preferences-environment-%1x%2.png")
                                 .arg(screen.width())
                                 .arg(screen.height());
        GrabOverTheStudio(*window, preferences, name.toLocal8Bit().constData());
        for (CZarimLabel* label : {preferences.m_pProxyFolderRow->m_pSourceLabel,
                                   preferences.m_pOCIORow->m_pSourceLabel}) {
            // A row that is hidden or names another source is passed over here. The count of 2 at
            // the end is what keeps the test from passing when no label was measured.
            if (!label->isVisible() || !label->text().contains("Via Environment Variable"))
                continue;
            ++labels;
            // The size hint covers the text plus the frame the style sheet adds; a narrower label
            // would cut its text off.
            EXPECT_GE(label->width(), label->sizeHint().width());
            // The label's rectangle in its parent's coordinates. A label 200 wide at x = 300 in a
            // parent 480 wide would end at 500 and fail, although the label itself is wide enough.
            const QRect shown(label->mapTo(label->parentWidget(), QPoint()), label->size());
            EXPECT_TRUE(label->parentWidget()->rect().contains(shown));
        }
        preferences.slotCancelButtonPressed();
    });
    m_controller->slotMenuProjectPreferences();
    // The environment is shared by the whole process, so both variables are removed before the
    // next test opens the preferences.
    unsetenv("ZARIM_TEMPRENDER_DIR");
    unsetenv("OCIO");
    EXPECT_EQ(labels, 2);
}

TEST_F(PreferencesControllerTest, CancelLeavesTheProgramAlone)
{
    AnswerWhenShown<CApplicationProperties>([](CApplicationProperties& preferences) {
        preferences.m_pProxyMapSizeList->setCurrentText("3000");
        preferences.slotCancelButtonPressed();
    });
    m_controller->slotMenuProjectPreferences();
    EXPECT_FALSE(QSettings("Tessmoor", "LumerinV5").contains("TempFileRes"));
    // The height with nothing stored. Had the cancelled 3000 been applied, it would become 1500,
    // as in the test of OK.
    EXPECT_EQ(LiveHeight(), 323u);
}

TEST_F(PreferencesControllerTest, RowsShowTheirSourcesAndResetRemovesTheStoredFolder)
{
    const QString presets = m_data.path() + "/my presets";
    m_controller->SetSetting("PresetDir", presets.toStdString());
    setenv("ZARIM_TEMPRENDER_DIR", "/srv/proxies", 1);
    std::string presetsText, proxyPlaceholder;
    // Both flags start as the opposite of what is expected, so the checks fail if the callback
    // never runs.
    bool presetsButtons = false, proxyButtons = true;
    std::vector<std::string> warnings;
    AnswerWhenShown<CApplicationProperties>([&](CApplicationProperties& preferences) {
        // The rows are read before the reset, which may change what they show. The stored folder
        // has no final slash but the row adds one, while the folder from the environment appears
        // as the placeholder of its field, with the buttons hidden.
        presetsText = preferences.m_pPresetsRow->m_pPathField->text().toStdString();
        presetsButtons = preferences.m_pPresetsRow->m_pButtonPanel->isVisible();
        proxyPlaceholder =
            preferences.m_pProxyFolderRow->m_pPathField->placeholderText().toStdString();
        proxyButtons = preferences.m_pProxyFolderRow->m_pButtonPanel->isVisible();
        preferences.slotResetAllButtonPressed();
        AnswerWhenShown<CErrorDialog>([&](CErrorDialog& box) {
            warnings.push_back(box.m_strMessage);
            box.slotOkButtonPressed();
        });
        QTest::mouseClick(preferences.m_pOkButton, Qt::LeftButton);
    });
    m_controller->slotMenuProjectPreferences();
    unsetenv("ZARIM_TEMPRENDER_DIR");

    EXPECT_EQ(presetsText, (presets + "/").toStdString());
    EXPECT_TRUE(presetsButtons);
    EXPECT_EQ(proxyPlaceholder, "/srv/proxies");
    EXPECT_FALSE(proxyButtons);
    EXPECT_EQ(warnings.size(), 1u);
    QSettings store("Tessmoor", "LumerinV5");
    store.sync();
    QSettings file(store.fileName(), QSettings::IniFormat);
    EXPECT_FALSE(file.contains("PresetDir"));
    EXPECT_FALSE(file.contains("TempFileRes"));
}

namespace {

// The store's keys and values as the program wrote them, but for where the dialog's window
// was.
std::map<QString, QString> StoredSettings()
{
    QSettings store("Tessmoor", "LumerinV5");
    store.sync();
    QSettings file(store.fileName(), QSettings::IniFormat);
    std::map<QString, QString> values;
    // Values are kept as text, so the type they were stored with does not matter: 4096u reads back
    // as "4096". Two of these maps can then be compared whole.
    for (const QString& key : file.allKeys())
        if (key != "MW_AP")
            values[key] = file.value(key).toString();
    return values;
}

// The shipped configuration the list offers, as the program names its path.
QString ShippedConfig()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                    "/OCIOConfigs/nuke-default/config.ocio");
}

// Chooses the entry of the colour-configuration list from its menu, as a user does.
void PickConfig(CApplicationProperties& preferences, const QString& name)
{
    // Triggers the menu's action instead of setting the list's text, so the pick travels the way a
    // click in the menu does. A name that is not in the menu changes nothing and raises no failure
    // here; the caller sees it in what was stored.
    for (QAction* action : preferences.m_pOCIORow->m_pConfigList->m_pMenu->actions())
        if (action->text() == name)
            action->trigger();
}

} // namespace

// A configuration in force from outside the shipped folders: the list still hears a pick, and
// OK stores it.
TEST_F(PreferencesControllerTest, PickOverAnUnlistedConfigurationIsStored)
{
    const QString own = m_data.path() + "/own/config.ocio";
    // QFile::copy neither creates the target's folder nor replaces an existing file, so the folder
    // is made first, inside this test's fresh data folder.
    ASSERT_TRUE(QDir().mkpath(m_data.path() + "/own"));
    ASSERT_TRUE(QFile::copy(ShippedConfig(), own));
    m_controller->SetSetting("OCIOConfig", own.toStdString());
    bool listed = false;
    AnswerWhenShown<CApplicationProperties>([&](CApplicationProperties& preferences) {
        listed = preferences.m_pOCIORow->m_pConfigList->isVisible();
        PickConfig(preferences, "nuke-default");
        QTest::mouseClick(preferences.m_pOkButton, Qt::LeftButton);
    });
    m_controller->slotMenuProjectPreferences();
    EXPECT_TRUE(listed);
    EXPECT_EQ(StoredSettings()["OCIOConfig"], ShippedConfig());
}

// After "Reset all to Default" a pick is what OK stores; the reset alone removes the stored
// configuration.
TEST_F(PreferencesControllerTest, PickAfterResetIsStoredNotRemoved)
{
    for (const bool pick : {true, false}) {
        SCOPED_TRACE(pick);
        // Stored anew in each round, so that the round without a pick has a configuration to
        // remove. Both rounds share one controller.
        m_controller->SetSetting("OCIOConfig", ShippedConfig().toStdString());
        AnswerWhenShown<CApplicationProperties>([&](CApplicationProperties& preferences) {
            preferences.slotResetAllButtonPressed();
            if (pick)
                PickConfig(preferences, "nuke-default");
            QTest::mouseClick(preferences.m_pOkButton, Qt::LeftButton);
        });
        m_controller->slotMenuProjectPreferences();
        const std::map<QString, QString> stored = StoredSettings();
        EXPECT_EQ(stored.count("OCIOConfig"), pick ? 1u : 0u);
        if (pick) {
            EXPECT_EQ(stored.at("OCIOConfig"), ShippedConfig());
        }
    }
}

// OK without an edit writes nothing: a stored view the configuration lacks stays.
TEST_F(PreferencesControllerTest, OkWithoutEditsWritesNothing)
{
    m_controller->SetSetting("OCIODefaultView", std::string("Gone (sRGB)"));
    m_controller->SetSetting("oiioimagecachesize", 4096u);
    // Taken after both settings are in, so any difference later comes from the preferences. The
    // list shows "sRGB (sRGB)" in place of the missing view, and OK must not write that substitute
    // over "Gone (sRGB)".
    const std::map<QString, QString> before = StoredSettings();
    QString shownView;
    AnswerWhenShown<CApplicationProperties>([&](CApplicationProperties& preferences) {
        shownView = preferences.m_pDefaultViewList->currentText();
        QTest::mouseClick(preferences.m_pOkButton, Qt::LeftButton);
    });
    m_controller->slotMenuProjectPreferences();
    EXPECT_EQ(shownView, "sRGB (sRGB)");
    EXPECT_EQ(StoredSettings(), before);
}

// A stored decoder limit outside its range is clamped to it once the preferences are applied,
// and a box says so; one within it is taken as it is.
TEST_F(PreferencesControllerTest, AnOutOfRangeDecoderLimitIsClampedAndTold)
{
    // 600 lies below the lowest memory limit of 1024 and is raised to it, while 45 seconds is
    // within range. One message for the two settings shows that the second is accepted without a
    // word.
    m_controller->SetSetting("PictureDecodeMemory", 600u);
    m_controller->SetSetting("PictureDecodeSeconds", 45u);
    const std::vector<std::string> warnings = WarningsOfAppliedPreferences();
    EXPECT_EQ(CPictureDecoder::GetLimits().m_nMemoryMegabytes, 1024u);
    EXPECT_EQ(CPictureDecoder::GetLimits().m_nSeconds, 45u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"PictureDecodeMemory\" holds 600"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("1024 MB is used"), std::string::npos) << warnings[0];
}

// A stored decoder limit that is not a number gives the default, and is told as one out of
// range is.
TEST_F(PreferencesControllerTest, ADecoderLimitThatIsNotANumberIsTold)
{
    m_controller->SetSetting("PictureDecodeMemory", std::string("lots"));
    const std::vector<std::string> warnings = WarningsOfAppliedPreferences();
    EXPECT_EQ(CPictureDecoder::GetLimits().m_nMemoryMegabytes,
              CPictureDecoder::DefaultMemoryMegabytes(1024));
    ASSERT_EQ(warnings.size(), 1u);
    // Text is quoted in the message, whereas the number 600 in the test above is not.
    EXPECT_NE(warnings[0].find("\"PictureDecodeMemory\" holds \"lots\", not a number from 1024 "
                               "to 1048576 MB"),
              std::string::npos)
        << warnings[0];
}
