/*
 * Supplies the image colour matcher with pixels read from a file. A path, chosen by the user or
 * passed in, goes through ReadImageFile into m_cImage, and InitialiseImage of the base dialog runs
 * once the pixels are in place. The path outlives the pixels: hiding the dialog drops only the
 * pixels, and the next Refresh uses the kept path to read them back. The GetDido getters expose
 * this state without copying it.
 */
#include "colour/CColourMatcherImageDlg.h"

#include "kit/CButtonsBrowse.h"
#include "kit/CErrorDialog.h"
#include "kit/CFileHelper.h"
#include "pictures/CPictureDecoder.h"
#include "render/CBackplateHelper.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

const char* const scLoadFailed = "Failed to load image";

// Only the text after the last dot counts, and only A to Z are lowered, so "Sky.HDR" gives "hdr".
// A path without a dot, or ending in one, gives an empty string, which ReadImageFile refuses.
std::string LowerSuffix(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return std::string();
    std::string suffix = path.substr(dot + 1);
    for (char& c : suffix) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return suffix;
}

// A picture is matched as the 8-bit image it shows: clamped and rounded to 256 levels.
float To8Bit(float value)
{
    // Clamping comes first, so 1.7 becomes 1.0. Inside the range 0.5 becomes 127.5, rounds to 128
    // and comes back as about 0.502.
    return std::round(std::clamp(value, 0.0f, 1.0f) * 255.0f) / 255.0f;
}

} // namespace

// *this is handed to the base class before m_cImage and m_strPath are constructed, so the GetDido
// getters must not be called during the base's construction.
CColourMatcherImageDlg::CColourMatcherImageDlg(std::string windowName, QWidget* parent,
                                               IZarimSettings& settings,
                                               IColourMatcherController& controller)
    : CColourMatcherImageBaseDlg(std::move(windowName), parent, settings, controller, *this)
    , m_pBrowse(nullptr)
    , m_nUniqueId(0)
    , m_bAskForImage(false)
{
}

bool CColourMatcherImageDlg::Startup()
{
    m_pBrowse = new CButtonsBrowse(this);
    m_pBrowse->setAutoDefault(false);
    if (!connect(m_pBrowse, &CButtonsBrowse::itemBrowseButtonPressed, this,
                 &CColourMatcherImageDlg::slotBrowseButtonPressed))
        return false;
    m_pBrowse->show();
    return CColourMatcherImageBaseDlg::Startup();
}

// Visibility is tested before the base class shows the dialog, because afterwards a first showing
// could not be told from a repeated one.
void CColourMatcherImageDlg::ShowDlg(bool show)
{
    if (show && !isVisible())
        m_bAskForImage = true;
    CColourMatcherImageBaseDlg::ShowDlg(show);
    if (!show)
        m_cImage.ClearImageData();
}

void CColourMatcherImageDlg::Refresh()
{
    // A cancelled file dialog is not put up again by every refresh of the picker.
    const bool ask = m_bAskForImage;
    // Cleared before the browse starts, so a refresh arriving while the file dialog is up does not
    // open a second one.
    m_bAskForImage = false;
    if (ask && m_strPath.empty())
        slotBrowseButtonPressed();
    else if (!m_strPath.empty() && !m_cImage.GetPixels())
        ReloadImage();
    // Runs after a cancelled browse or a failed reload too, so the base dialog also has to cope
    // with an image that has no pixels.
    InitialiseImage();
    CColourMatcherImageBaseDlg::Refresh();
}

// Goes straight to ReadImageFile, so the unique id stays the same: these are the pixels of the
// image already known by that id.
void CColourMatcherImageDlg::ReloadImage()
{
    std::string error;
    if (ReadImageFile(m_strPath, error))
        return;
    // The title no longer names the file: the message does.
    if (error.find(m_strPath) == std::string::npos)
        error += ": " + m_strPath;
    // Must follow the lines that put the path into the message. With the path empty, later
    // refreshes stop retrying the file, and the next showing asks for a new one.
    m_strPath.clear();
    CErrorDialog::ShowError(this, error, CErrorDialog::EDF_CENTRE);
}

void CColourMatcherImageDlg::GetTitlebarText(std::string& text)
{
    text = "Image Color Matching Tool [" + m_strPath + "]";
}

void CColourMatcherImageDlg::slotBrowseButtonPressed()
{
    std::string path;
    if (!CFileHelper::GetFilenameForOpening(this, "", "Load Image",
                                            "All Supported Files (*.exr *.hdr *.jpg *.bmp *.tif)",
                                            path))
        return;
    std::string error;
    if (!LoadImageFile(path, error))
        CErrorDialog::ShowError(this, error, CErrorDialog::EDF_CENTRE);
}

bool CColourMatcherImageDlg::LoadImageFile(const std::string& path, std::string& error)
{
    if (!ReadImageFile(path, error))
        return false;
    // Path and id change only after a successful read. The id grows even when the same path is
    // loaded again, which tells a new load apart where name and size are equal.
    m_strPath = path;
    ++m_nUniqueId;
    InitialiseImage();
    return true;
}

// The suffix alone picks the route, and its spelling must match exactly: "a.tiff" is refused
// before anything is decoded. Both routes call UpdateData as their last fallible-free step, after
// every early return.
bool CColourMatcherImageDlg::ReadImageFile(const std::string& path, std::string& error)
{
    const std::string suffix = LowerSuffix(path);
    const bool latLong = suffix == "exr" || suffix == "hdr";
    if (!latLong && suffix != "jpg" && suffix != "bmp" && suffix != "tif") {
        error = "Unhandled file format";
        return false;
    }
    // Every picture comes through the decoder process, which says why one is refused.
    CImagePixels pixels;
    std::string reason;
    if (latLong) {
        int width = 0;
        if (!CBackplateHelper::LoadBackplateImage(path.c_str(), width, pixels, reason)) {
            error = reason;
            return false;
        }
    } else {
        CPictureHeader header;
        if (!CPictureDecoder::Decode(path, ePictureChannels::Rgba, header, pixels, reason)) {
            error = std::string(scLoadFailed) + ": " + reason;
            return false;
        }
        // Pictures are shown as their 8-bit values, made in a copy: the pixels taken are read
        // only.
        const auto* read = reinterpret_cast<const CCacheColour*>(pixels.m_pData.get());
        // The cast makes the product a size_t; as an int it would overflow from 65536 x 32768
        // pixels on.
        const size_t count = static_cast<size_t>(pixels.m_nWidth) * pixels.m_nHeight;
        // A failed allocation becomes an error text instead of an exception. The array is passed
        // to UpdateData and is not deleted here.
        CCacheColour* colours = new (std::nothrow) CCacheColour[count];
        if (!colours) {
            error = std::string(scLoadFailed) + ": no memory for its pixels";
            return false;
        }
        for (size_t i = 0; i < count; ++i)
            colours[i] = {To8Bit(read[i].r), To8Bit(read[i].g), To8Bit(read[i].b),
                          To8Bit(read[i].a)};
        m_cImage.UpdateData(colours, pixels.m_nWidth, pixels.m_nHeight);
        error.clear();
        return true;
    }
    // Lat-long pixels are moved in without To8Bit, so values above 1 are not cut off here.
    m_cImage.UpdateData(std::move(pixels));
    error.clear();
    return true;
}

void CColourMatcherImageDlg::RepositionLayout()
{
    // The base class may lay out before Startup has made the button. Its right edge stays 132
    // pixels from the dialog's and its middle at height 22: 80 wide in a 600 wide dialog, it
    // starts at 388.
    if (m_pBrowse)
        m_pBrowse->move(width() - m_pBrowse->width() - 132, 22 - m_pBrowse->height() / 2);
    CColourMatcherImageBaseDlg::RepositionLayout();
}

CHdrImageSource* CColourMatcherImageDlg::GetDidoData()
{
    return &m_cImage;
}

int CColourMatcherImageDlg::GetDidoWidth()
{
    return m_cImage.GetWidth();
}

int CColourMatcherImageDlg::GetDidoHeight()
{
    return m_cImage.GetHeight();
}

// The pointer is good only until the path next changes, through a load or a failed reload.
const char* CColourMatcherImageDlg::GetDidoFilename()
{
    return m_strPath.c_str();
}

int CColourMatcherImageDlg::GetDidoDataUniqueId()
{
    return m_nUniqueId;
}
