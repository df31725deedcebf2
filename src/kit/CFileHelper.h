#pragma once

#include <string>

class IZarimSettings;
class QWidget;

// Blocks the calling thread for the given time.
void QSleep(int milliseconds);

// Remembers the folder used for a context under "FSD_" + context; null or empty values are
// ignored.
void SetInitialDirectory(const char* context, const char* folder, IZarimSettings& settings);

// The folder a dialog for the context starts in: the given folder when there is one, else the
// remembered one, else the user's home folder.
std::string GetInitialDirectory(const char* folder, const char* context, IZarimSettings& settings);

// Every file and folder the user picks goes through these calls around Qt's file dialogs. Open
// and save dialogs switch the application's stay-on-top mode off while they run; the calls with
// settings remember the chosen file's folder under the caption. All return true when the user
// chose something and then fill the out-string; on cancel it is left untouched. Paths are in the
// local 8-bit file-name encoding.
class CFileHelper
{
public:
    static bool GetFilenameForOpening(QWidget* parent, const char* startFolder,
                                      const char* caption, const char* filter, std::string& path);
    static bool GetFilenameForOpening(QWidget* parent, const char* caption, const char* filter,
                                      std::string& path);
    // The parent is not used: the dialog has no parent window. Unless the chosen name already
    // ends in "." + defaultSuffix in any letter case, that suffix is appended.
    static bool GetFilenameForSaving(QWidget* parent, const char* caption, const char* filter,
                                     const char* defaultSuffix, const char* startPath,
                                     std::string& path);
    // Reads the remembered folder but never writes it.
    static bool GetFolderSelection(QWidget* parent, IZarimSettings& settings, const char* caption,
                                   const char* startFolder, std::string& folder);
    static bool GetFilenameForOpening(QWidget* parent, IZarimSettings& settings,
                                      const char* caption, const char* filter,
                                      const char* startFolder, std::string& path);
    static bool GetFilenameForSaving(QWidget* parent, IZarimSettings& settings,
                                     const char* caption, const char* filter,
                                     const char* defaultSuffix, const char* startFolder,
                                     std::string& path);
};
