#pragma once

#include <QSettings>
#include <QString>

#include <cstdlib>

// Points the user's data folder at dataFolder, takes every settings variable out of the
// environment and empties the settings store: each test starts from the built-in defaults.
inline void UseCleanSettings(const QString& dataFolder)
{
    setenv("XDG_DATA_HOME", dataFolder.toLocal8Bit().constData(), 1);
    for (const char* variable :
         {"ZARIM_USER_DIR", "ZARIM_PRESETS_DIR", "ZARIM_LOG_FILE", "ZARIM_LOG_LEVEL",
          "ZARIM_TEMPRENDER_DIR", "OCIO", "ZARIM_FORCE_LIVE_FILES"})
        unsetenv(variable);
    QSettings("Tessmoor", "LumerinV5").clear();
}
