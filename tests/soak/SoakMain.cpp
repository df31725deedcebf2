// The soak session: the studio in this process as the program runs it (its application, its
// controller in slave mode with the host link open, its window), an artist working on its real
// widgets, and a host in another process driving it through the real connection library.
//   soak_session [--seed N] [--seconds S] [--hang S] [--hostsim PATH] [--library PATH]
// Without --seed a seed is drawn; it is printed first, and with the last 20 actions on failure.
#include "CSoakDialogs.h"
#include "CSoakHost.h"
#include "CSoakSession.h"

#include "app/CMainApplication.h"
#include "app/CMainUI.h"

#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
struct SSettings
{
    CSoakSession::SOptions m_session;
    QString m_strHostsim = HOSTSIM;
    QString m_strLibrary = CONNECTION_LIBRARY;
};

SSettings g_settings;
CMainUI* g_pController = nullptr;

// A 32 x 16 Radiance map, a sky over a darker ground, for the host's background requests.
bool WriteImage(const std::string& path)
{
    const int width = 32, height = 16;
    std::vector<float> pixels(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                pixels[(size_t(y) * width + x) * 3 + c] =
                    y < height / 2 ? 0.5f + 0.1f * float(c) : 0.1f;
    auto output = OIIO::ImageOutput::create(path);
    return output && output->open(path, OIIO::ImageSpec(width, height, 3, OIIO::TypeDesc::FLOAT)) &&
           output->write_image(OIIO::TypeDesc::FLOAT, pixels.data()) && output->close();
}

bool ReadOptions(int argc, char** argv)
{
    std::random_device entropy;
    g_settings.m_session.m_nSeed = (uint64_t(entropy()) << 32 | entropy()) % 1000000000000ull;
    for (int index = 1; index < argc; ++index)
    {
        const std::string name = argv[index];
        const char* value = index + 1 < argc ? argv[index + 1] : nullptr;
        if (!value)
            return false;
        ++index;
        if (name == "--seed")
            g_settings.m_session.m_nSeed = std::strtoull(value, nullptr, 10);
        else if (name == "--seconds")
            g_settings.m_session.m_nSeconds = std::atoi(value);
        else if (name == "--hang")
            g_settings.m_session.m_nHangSeconds = std::atoi(value);
        else if (name == "--hostsim")
            g_settings.m_strHostsim = value;
        else if (name == "--library")
            g_settings.m_strLibrary = value;
        else
            return false;
    }
    return g_settings.m_session.m_nSeconds > 0 && g_settings.m_session.m_nHangSeconds > 0;
}
} // namespace

TEST(Soak, AnArtistAndAHostWorkTheStudioFromOneSeed)
{
    ASSERT_NE(g_pController, nullptr);
    CSoakDialogs dialogs;
    CSoakHost host(g_settings.m_strHostsim, g_settings.m_strLibrary);
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;
    CSoakSession session(*g_pController, host, dialogs, g_settings.m_session);
    EXPECT_TRUE(session.Run()) << "seed " << g_settings.m_session.m_nSeed;
    EXPECT_TRUE(host.Finish(error)) << error;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (!ReadOptions(argc, argv))
    {
        std::fprintf(stderr, "usage: %s [--seed N] [--seconds S] [--hang S] [--hostsim PATH] "
                             "[--library PATH]\n",
                     argv[0]);
        return 2;
    }
    std::printf("soak: seed %llu, %d s\n",
                static_cast<unsigned long long>(g_settings.m_session.m_nSeed),
                g_settings.m_session.m_nSeconds);
    std::fflush(stdout);

    // Private folders for the user's data and the proxy maps; no stored settings or log.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 2;
    const QString path = folder.path();
    g_settings.m_session.m_strFolder = path;
    g_settings.m_session.m_strImage = QFile::encodeName(path + "/background.hdr").toStdString();
    QDir(path).mkpath("data");
    setenv("XDG_DATA_HOME", QFile::encodeName(path + "/data").constData(), 1);
    setenv("ZARIM_TEMPRENDER_DIR", QFile::encodeName(path + "/proxy/").constData(), 1);
    for (const char* variable : {"ZARIM_USER_DIR", "ZARIM_PRESETS_DIR", "ZARIM_LOG_FILE",
                                 "ZARIM_LOG_LEVEL", "OCIO", "ZARIM_FORCE_LIVE_FILES"})
        unsetenv(variable);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!WriteImage(g_settings.m_session.m_strImage))
        return 2;

    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QGuiApplication::setDesktopSettingsAware(false);
    auto* controller = new CMainUI();
    auto* application = new CMainApplication(argc, argv, controller);
    // The program's own random picks follow the seed too.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(static_cast<uint>(g_settings.m_session.m_nSeed));
    QT_WARNING_POP
    int result = 1;
    if (controller->Startup(eSUM_Slave) && controller->StartupGui())
    {
        controller->GetMainWindow()->resize(1600, 1000);
        g_pController = controller;
        result = RUN_ALL_TESTS();
        g_pController = nullptr;
    }
    CMainApplication::ShutdownLogging();
    delete controller;
    delete application;
    return result;
}
