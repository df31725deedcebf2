// The first start from an empty home: the presets shipped beside the program fill the default
// presets folder, and the "Presets" dock lists them with their tags. A folder that exists, or one
// the environment or the settings name, is left as it is.
#include "ProjectFixture.h"
#include "dialogs/CPresetPanel.h"
#include "dialogs/CPresetWidget.h"
#include "kit/CZarimComboBox.h"
#include "scene/project/CPreset.h"

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace
{
QString ShippedFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath("presets");
}

QStringList PresetFiles(const QString& folder)
{
    return QDir(folder).entryList({"*.xml"}, QDir::Files, QDir::Name);
}

class FirstStartTest : public ProjectTest
{
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        m_oldHome = qgetenv("HOME");
        setenv("HOME", QFile::encodeName(m_home.path()).constData(), 1);
        unsetenv("XDG_DATA_HOME");
    }

    void TearDown() override
    {
        ProjectTest::TearDown();
        setenv("HOME", m_oldHome.constData(), 1);
    }

    // The default presets folder: the user folder under the home's data folder + "presets".
    QString DefaultFolder() const { return m_home.filePath(".local/share/tessmoor/presets"); }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
};
} // namespace

TEST_F(FirstStartTest, EmptyHomeGetsTheShippedPresetsAndTheDockListsThem)
{
    const QStringList shipped = PresetFiles(ShippedFolder());
    ASSERT_EQ(shipped.size(), 12);
    Controller();

    EXPECT_EQ(PresetFiles(DefaultFolder()), shipped);
    int studioLights = 0;
    for (const QString& name : shipped) {
        QFile source(QDir(ShippedFolder()).filePath(name));
        QFile copy(QDir(DefaultFolder()).filePath(name));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        EXPECT_EQ(copy.readAll(), bytes) << name.toStdString();
        EXPECT_TRUE(bytes.startsWith("<tags>\n<tag>")) << name.toStdString();
        studioLights += bytes.contains("<tag>StudioLights</tag>") ? 1 : 0;
        // An image light names the picture shipped beside it.
        if (bytes.contains("<MasterShader>1</MasterShader>")) {
            EXPECT_TRUE(bytes.contains("<TextureFilename>./Landscape.tx</TextureFilename>"))
                << name.toStdString();
        }
    }
    // The picture the image presets name is copied with them.
    const QString picture = QDir(ShippedFolder()).filePath("Landscape.tx");
    ASSERT_TRUE(QFileInfo(picture).isFile());
    QFile source(picture);
    QFile copy(QDir(DefaultFolder()).filePath("Landscape.tx"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), source.readAll());
    // Nothing is left of the folder the presets were copied into first.
    EXPECT_EQ(QDir(DefaultFolder() + "/..").entryList({"presets*"}, QDir::Dirs),
              QStringList{"presets"});

    ASSERT_EQ(Project().m_vecPresets.size(), size_t(shipped.size()));
    for (const CPreset* preset : Project().m_vecPresets)
        EXPECT_FALSE(preset->m_vecTags.empty()) << preset->m_strKey;
    QDockWidget* dock = Controller().GetDock("Presets");
    ASSERT_NE(dock, nullptr);
    CPresetPanel* panel = dock->findChild<CPresetPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->m_vecTiles.size(), size_t(shipped.size()));
    EXPECT_EQ(panel->m_pTagList->m_strCurrentText, "StudioLights");
    EXPECT_GE(panel->m_pTagList->findText("Backgrounds"), 0);
    Controller().ShowWindow(true);
    Controller().GetMainWindow()->resize(1280, 768);
    QTest::qWait(100);
    EXPECT_EQ(std::count_if(panel->m_vecTiles.begin(), panel->m_vecTiles.end(),
                            [](const auto& tile) { return !tile.first->isHidden(); }),
              studioLights);
}

// Where the presets folder is not the missing default one, no preset is copied anywhere.
struct KeptFolder
{
    const char* name;
    bool defaultExists;
    bool ownPreset;
    const char* variable;
    const char* setting;
};

class FirstStartKeepsFolderTest : public FirstStartTest,
                                  public ::testing::WithParamInterface<KeptFolder>
{
};

TEST_P(FirstStartKeepsFolderTest, NothingIsCopied)
{
    const KeptFolder& kept = GetParam();
    const QString named = m_home.filePath("named");
    if (kept.defaultExists) {
        ASSERT_TRUE(QDir().mkpath(DefaultFolder()));
    }
    if (kept.ownPreset) {
        QFile own(DefaultFolder() + "/Own.xml");
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    }
    if (kept.variable) {
        setenv(kept.variable, QFile::encodeName(named).constData(), 1);
    }
    if (kept.setting) {
        QSettings("Tessmoor", "LumerinV5").setValue(kept.setting, named);
    }
    Controller();

    EXPECT_EQ(PresetFiles(DefaultFolder()),
              kept.ownPreset ? QStringList{"Own.xml"} : QStringList());
    EXPECT_EQ(QDir(DefaultFolder()).exists(), kept.defaultExists);
    EXPECT_TRUE(PresetFiles(named).isEmpty());
    EXPECT_TRUE(Project().m_vecPresets.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FirstStartKeepsFolderTest,
    ::testing::Values(KeptFolder{"EmptyDefault", true, false, nullptr, nullptr},
                      KeptFolder{"DefaultWithOwnFile", true, true, nullptr, nullptr},
                      KeptFolder{"Environment", false, false, "ZARIM_PRESETS_DIR", nullptr},
                      KeptFolder{"Setting", false, false, nullptr, "PresetDir"}),
    [](const auto& info) { return std::string(info.param.name); });
