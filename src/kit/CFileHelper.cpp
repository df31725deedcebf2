/*
 * Wraps Qt's file and folder dialogs and keeps, per dialog caption, the folder to start in next
 * time. The calls that take settings first resolve a start folder with GetInitialDirectory; the
 * open and save ones then delegate to the overloads without settings and, after a successful
 * choice, store the file's folder under the same caption. Captions thus act as setting keys, so
 * two dialogs with one caption share a folder. A cancelled dialog changes neither the out-string
 * nor the settings.
 */
#include "kit/CFileHelper.h"

#include "kit/IApplicationTopmost.h"
#include "kit/IZarimSettings.h"
#include "kit/ZarimText.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <algorithm>

namespace {

// Reads and writes both build their key from this, so a change here would orphan folders already
// stored.
const char* const kFolderKeyPrefix = "FSD_";

QString PathOrEmpty(const char* path)
{
    return path ? ZarimPath(path) : QString();
}

// Stay-on-top is off for as long as the guard lives, then back to what it was.
class CTopmostOff
{
public:
    CTopmostOff()
        : m_bPrevious(GlobalSetApplicationTopmost(false))
    {
    }
    ~CTopmostOff() { GlobalSetApplicationTopmost(m_bPrevious); }
    CTopmostOff(const CTopmostOff&) = delete;
    CTopmostOff& operator=(const CTopmostOff&) = delete;

private:
    bool m_bPrevious;
};

// Strips the file name, so C:/work/a.txt stores C:/work; a null caption stores nothing, as
// SetInitialDirectory returns early.
void RememberFolderOf(const std::string& path, const char* caption, IZarimSettings& settings)
{
    const std::string folder = ZarimPathString(QFileInfo(ZarimPath(path)).absolutePath());
    SetInitialDirectory(caption, folder.c_str(), settings);
}

} // namespace

// Waits on a condition that nothing wakes, so the timeout ends the call; events of this thread are
// not processed meanwhile.
void QSleep(int milliseconds)
{
    QMutex mutex;
    QWaitCondition never;
    QMutexLocker locker(&mutex);
    // The clamp comes before the cast: -1 would otherwise turn into the largest unsigned long,
    // which Qt takes as wait forever.
    never.wait(&mutex, static_cast<unsigned long>(std::max(milliseconds, 0)));
}

void SetInitialDirectory(const char* context, const char* folder, IZarimSettings& settings)
{
    if (!context || !folder || !*folder)
        return;
    settings.SetSetting(std::string(kFolderKeyPrefix) + context, std::string(folder));
}

std::string GetInitialDirectory(const char* folder, const char* context, IZarimSettings& settings)
{
    // Without a context the result is empty even when a folder was given.
    if (!context)
        return std::string();
    if (folder && *folder)
        return folder;
    std::string remembered;
    // A stored value is returned as it is, with no check that the folder still exists.
    if (settings.GetSetting(std::string(kFolderKeyPrefix) + context, remembered))
        return remembered;
    return ZarimPathString(QDir::toNativeSeparators(QDir::homePath()));
}

bool CFileHelper::GetFilenameForOpening(QWidget* parent, const char* startFolder,
                                        const char* caption, const char* filter,
                                        std::string& path)
{
    QString chosen;
    {
        // The inner block puts stay-on-top back as soon as the dialog closes, before the choice is
        // handled.
        CTopmostOff topmostOff;
        chosen = QFileDialog::getOpenFileName(parent, ZarimText(caption), PathOrEmpty(startFolder),
                                              ZarimText(filter));
    }
    if (chosen.isEmpty())
        return false;
    path = ZarimPathString(chosen);
    return true;
}

bool CFileHelper::GetFilenameForOpening(QWidget* parent, const char* caption, const char* filter,
                                        std::string& path)
{
    return GetFilenameForOpening(parent, nullptr, caption, filter, path);
}

bool CFileHelper::GetFilenameForSaving(QWidget*, const char* caption, const char* filter,
                                       const char* defaultSuffix, const char* startPath,
                                       std::string& path)
{
    QString chosen;
    {
        CTopmostOff topmostOff;
        chosen = QFileDialog::getSaveFileName(nullptr, ZarimText(caption), PathOrEmpty(startPath),
                                              ZarimText(filter));
    }
    if (chosen.isEmpty())
        return false;
    // Without a default suffix there is nothing to add (appending "." alone would spoil names).
    // A name that ends in the suffix in other letter case keeps it: "new.qmb" is a project.
    if (defaultSuffix && *defaultSuffix) {
        const QString suffix = ZarimPath(defaultSuffix);
        // suffix() is the text after the last dot, so defaultSuffix comes without one: with qmb,
        // notes.txt becomes notes.txt.qmb and new.QMB stays.
        if (QFileInfo(chosen).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
            chosen += QLatin1Char('.') + suffix;
    }
    path = ZarimPathString(chosen);
    return true;
}

bool CFileHelper::GetFolderSelection(QWidget* parent, IZarimSettings& settings,
                                     const char* caption, const char* startFolder,
                                     std::string& folder)
{
    const std::string start = GetInitialDirectory(startFolder, caption, settings);
    const QString chosen = QFileDialog::getExistingDirectory(
        parent, ZarimText(caption), ZarimPath(start),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (chosen.isEmpty())
        return false;
    folder = ZarimPathString(chosen);
    return true;
}

bool CFileHelper::GetFilenameForOpening(QWidget* parent, IZarimSettings& settings,
                                        const char* caption, const char* filter,
                                        const char* startFolder, std::string& path)
{
    const std::string start = GetInitialDirectory(startFolder, caption, settings);
    if (!GetFilenameForOpening(parent, start.c_str(), caption, filter, path))
        return false;
    // Runs even when startFolder decided the start, so the chosen file's folder replaces the
    // remembered one.
    RememberFolderOf(path, caption, settings);
    return true;
}

bool CFileHelper::GetFilenameForSaving(QWidget* parent, IZarimSettings& settings,
                                       const char* caption, const char* filter,
                                       const char* defaultSuffix, const char* startFolder,
                                       std::string& path)
{
    const std::string start = GetInitialDirectory(startFolder, caption, settings);
    // start becomes the dialog's startPath, so a startFolder that ends in a file name also
    // preselects that name.
    if (!GetFilenameForSaving(parent, caption, filter, defaultSuffix, start.c_str(), path))
        return false;
    RememberFolderOf(path, caption, settings);
    return true;
}
