/*
 * Turns the host's override text into settings. InitialiseFromSettingsString splits the text at
 * ";" and each part at ",", and hands each pair to ApplyPair, which picks the target fields by key
 * and converts the value. The same value goes to two receivers, the dialog's record and the
 * project; either may be null, and Set and SetProjectFile then skip it. Pairs take effect in text
 * order, so a later pair overrides an earlier one with the same key. HasOverlongOutputFilename
 * repeats the split without changing a setting and finds a path that SetProjectFile would refuse.
 */
#include "dialogs/CInitialSettings.h"

#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QDebug>
#include <QStringList>

#include <cstring>
#include <vector>

using CInitialSettings = CProductionRenderDlg::CInitialSettings;

// These strings are what the override text must spell: after a change here, a text with the old
// key falls through ApplyPair as unknown.
const char* const CInitialSettings::sm_strPRSize = "pr_env_size";
const char* const CInitialSettings::sm_strPRFiletype = "pr_export_filetype";
const char* const CInitialSettings::sm_strPRAreaLightRes = "pr_arealight_resolution";
const char* const CInitialSettings::sm_strPREXRFormat = "pr_exr_format";
const char* const CInitialSettings::sm_strPRMipmap = "pr_mipmap";
const char* const CInitialSettings::sm_strPRColorProfile = "pr_colorprofile";
const char* const CInitialSettings::sm_strPRSuperSample = "pr_supersample";
const char* const CInitialSettings::sm_strPROutputThumbs = "pr_generate_output_thumbnails";
const char* const CInitialSettings::sm_strPROutputThumbRes = "pr_thumbnail_resolution";
const char* const CInitialSettings::sm_strPRRenderViewThumb = "pr_generate_renderview_thumbnail";
const char* const CInitialSettings::sm_strPRProjectFile = "pr_generate_project_file";
const char* const CInitialSettings::sm_strPROutputThumbPath = "pr_subfolder_output_thumbnails";
const char* const CInitialSettings::sm_strPRRenderViewPath = "pr_subfolder_renderview_thumbnail";
const char* const CInitialSettings::sm_strPRProjectFilePath = "pr_subfolder_project_file";
const char* const CInitialSettings::sm_strPROutputFilePath = "pr_output_filename";
const char* const CInitialSettings::sm_strPRAllowReRender = "pr_allow_rerender";

namespace
{
// The entry after the preset widths 0 to 4. An override gives its width in pixels, so it selects
// this entry even when the number equals a preset's width.
const int kCustomSizeIndex = 5;
// The ranges of the dialog's boxes.
const int kMostWidth = 1000000;
const int kFewestCardPixels = 100;
const int kMostCardPixels = 1000000;
const int kFewestThumbnailPixels = 2;
const int kMostThumbnailPixels = 1024;

// Passes the size along, so a zero byte inside the string does not end the conversion early.
QString Text(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Every part between separators, empty ones included.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end = text.find(separator); end != std::string::npos;
         end = text.find(separator, start))
    {
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // The rest after the last separator, so the result holds at least one part: "a;" gives "a" and
    // "", and an empty text gives one empty part.
    parts.push_back(text.substr(start));
    return parts;
}

bool IsTrue(const std::string& value)
{
    // Whatever is not "true" in some letter case counts as false, "1" and "yes" included, and is
    // not logged.
    return Text(value).toLower() == "true";
}

// The second argument must be in lower case already, since just the value is folded.
bool IsText(const std::string& value, const char* lowerCase)
{
    return Text(value).toLower() == lowerCase;
}

// A signed decimal number within the box's range; the key's default for no number, for 0 and
// for a number outside the range.
int Number(const std::string& key, const std::string& value, int fallback, int lowest,
           int highest)
{
    bool ok = false;
    const int number = Text(value).toInt(&ok);
    // These cases fall back silently; a number too big for an int fails in toInt and ends here
    // too. For the thumbnail resolution "abc" and "0" give 128 without a message, while "2048"
    // gives 128 with one, being above 1024.
    if (!ok || number == 0)
        return fallback;
    if (number < lowest || number > highest)
    {
        qCritical() << " Render setting override out of range, default used - Param:"
                    << Text(key) << " Value:" << Text(value);
        return fallback;
    }
    return number;
}

// Does nothing for a null owner, which lets ApplyPair name both receivers without testing them.
// Owner and Member are deduced apart, so the field may also come from a base class of the owner's
// type, and the cast lets an int fill an enum field.
template <class Owner, class Member, class Field, class Value>
void Set(Owner* owner, Field Member::*field, const Value& value)
{
    if (owner)
        owner->*field = static_cast<Field>(value);
}

// The project's file name field holds the path with its terminating zero.
bool FitsProjectFile(const std::string& path)
{
    // Counts bytes, not characters, and must stay a strict comparison: a field of 8 bytes takes a
    // path of at most 7.
    return path.size() < RUZOrAvaruziVazoridu::sm_nFileLength;
}

// False when the project is given and cannot hold the path.
bool SetProjectFile(RUZOrAvaruziVazoridu* project, const std::string& key,
                    const std::string& path)
{
    if (!project)
        return true;
    // Must come before the copy, because memcpy does not know the size of the field.
    if (!FitsProjectFile(path))
    {
        qCritical() << " Render setting override too long for the project's file name - Param:"
                    << Text(key) << " Value:" << Text(path);
        return false;
    }
    // The extra byte is the terminating zero from c_str().
    std::memcpy(project->m_szFile, path.c_str(), path.size() + 1);
    return true;
}

// Applies a pair of a known key; false for an unknown key and for a value refused.
bool ApplyPair(const std::string& key, const std::string& value, CInitialSettings* record,
               RUZOrAvaruziVazoridu* project)
{
    using P = RUZOrAvaruziVazoridu;
    using R = CInitialSettings;
    if (key == R::sm_strPRSize)
    {
        const int width =
            Number(key, value, 1500, CProductionRenderDlg::sm_nFewestMapPixels, kMostWidth);
        // The custom entry is selected even when Number fell back: "pr_env_size,3000" gives entry
        // 5 with width 3000, and "pr_env_size,2000000" gives entry 5 with width 1500.
        Set(record, &R::m_nPresetSizeIndex, kCustomSizeIndex);
        Set(record, &R::m_nCustomWidth, width);
        Set(project, &P::m_nSizeID, kCustomSizeIndex);
        Set(project, &P::m_nCustomWidth, width);
    }
    else if (key == R::sm_strPRFiletype)
    {
        // Every value other than "hdr" selects type 1, misspelt ones included.
        const int type = IsText(value, "hdr") ? 1 : 0;
        Set(record, &R::m_eExportFileType, type);
        Set(project, &P::m_nTypeID, type);
    }
    else if (key == R::sm_strPRAreaLightRes)
    {
        const int pixels = Number(key, value, 1000, kFewestCardPixels, kMostCardPixels);
        Set(record, &R::m_nAreaLightResolution, pixels);
        Set(project, &P::m_nCardExportResolution, pixels);
    }
    else if (key == R::sm_strPREXRFormat)
    {
        // Here too there is no error case: "half" gives 1 and everything else gives 2.
        const int option = IsText(value, "half") ? 1 : 2;
        Set(record, &R::m_eFileFormatOption, option);
        Set(project, &P::m_nExportFileFormatOptions, option);
    }
    else if (key == R::sm_strPRMipmap)
    {
        Set(record, &R::m_bMipmap, IsTrue(value));
        Set(project, &P::m_bExportMipmappedFile, IsTrue(value));
    }
    else if (key == R::sm_strPRColorProfile)
    {
        // Taken as it is, without a check of the name. "pr_colorprofile," is still a pair, with an
        // empty value, and clears the setting.
        Set(record, &R::m_strColourSpace, value);
        Set(project, &P::m_strExportColourSpace, value);
    }
    else if (key == R::sm_strPRSuperSample)
    {
        Set(record, &R::m_bSuperSample, IsTrue(value));
        Set(project, &P::m_bQuickRender, IsTrue(value));
    }
    else if (key == R::sm_strPROutputThumbs)
    {
        Set(record, &R::m_bGenerateThumbnails, IsTrue(value));
        Set(project, &P::m_bPrGenerateThumbnails, IsTrue(value));
    }
    else if (key == R::sm_strPROutputThumbRes)
    {
        const int pixels = Number(key, value, 128, kFewestThumbnailPixels, kMostThumbnailPixels);
        Set(record, &R::m_nThumbnailResolution, pixels);
        Set(project, &P::m_nPrThumbnailSize, pixels);
    }
    else if (key == R::sm_strPRRenderViewThumb)
    {
        Set(record, &R::m_bGenerateRenderViewSnapshot, IsTrue(value));
        Set(project, &P::m_bPrGenerateRenderViewSnapshot, IsTrue(value));
    }
    else if (key == R::sm_strPRProjectFile)
    {
        Set(record, &R::m_bGenerateProjectFile, IsTrue(value));
        Set(project, &P::m_bPrGenerateProjectFile, IsTrue(value));
    }
    else if (key == R::sm_strPROutputThumbPath)
    {
        Set(record, &R::m_strThumbnailSubFolder, value);
        Set(project, &P::m_strPrSubfolderThumbnail, value);
    }
    else if (key == R::sm_strPRRenderViewPath)
    {
        Set(record, &R::m_strRenderViewSubFolder, value);
        Set(project, &P::m_strPrSubfolderRenderView, value);
    }
    else if (key == R::sm_strPRProjectFilePath)
    {
        Set(record, &R::m_strProjectFileSubFolder, value);
        Set(project, &P::m_strPrSubfolderProjectFile, value);
    }
    else if (key == R::sm_strPROutputFilePath)
    {
        // The record is written before the length is tested, as the limit belongs to the project's
        // field alone.
        Set(record, &R::m_strOutputFilename, value);
        return SetProjectFile(project, key, value);
    }
    else if (key == R::sm_strPRAllowReRender)
        Set(project, &P::m_bCanQuickRender, IsTrue(value));
    else
        return false;
    // A number replaced by its default counts as applied too, so the caller logs the key as set.
    return true;
}
} // namespace

void CInitialSettings::InitialiseFromSettingsString(const std::string& text,
                                                    CInitialSettings* record,
                                                    RUZOrAvaruziVazoridu* project)
{
    for (const std::string& part : Split(text, ';'))
    {
        const std::vector<std::string> pieces = Split(part, ',');
        // There is no way to escape a separator: "pr_output_filename,a,b" has three pieces and is
        // skipped, and so is the empty part after a closing ";".
        if (pieces.size() != 2)
        {
            QStringList texts;
            for (const std::string& piece : pieces)
                texts << Text(piece);
            qDebug() << " Not a pair of settings! " << texts;
            continue;
        }
        const std::string& key = pieces[0];
        const std::string& value = pieces[1];
        qDebug() << " Initial Render Setting Override - Param:" << Text(key)
                 << " Value:" << Text(value);
        if (ApplyPair(key, value, record, project))
            qDebug() << " -" << Text(key) << " set";
    }
}

bool CInitialSettings::HasOverlongOutputFilename(const std::string& text, size_t& length)
{
    for (const std::string& part : Split(text, ';'))
    {
        const std::vector<std::string> pieces = Split(part, ',');
        // Applies the same tests as the real run, so a part that would be skipped there is not
        // reported here.
        if (pieces.size() == 2 && pieces[0] == sm_strPROutputFilePath &&
            !FitsProjectFile(pieces[1]))
        {
            // In bytes, without the terminating zero, for the first such path. When the result is
            // false, length keeps what the caller put in it.
            length = pieces[1].size();
            return true;
        }
    }
    return false;
}
