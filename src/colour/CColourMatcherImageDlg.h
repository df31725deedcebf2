#pragma once

#include "colour/CColourMatcherImageBaseDlg.h"
#include "interfaces/IDidoInfo.h"
#include "scene/project/CHdrImageSource.h"

#include <string>

class CButtonsBrowse;

// The image colour matcher over an image loaded from a file: an EXR or Radiance HDR lat-long
// map, or a JPEG, BMP or TIFF picture.
class CColourMatcherImageDlg : public CColourMatcherImageBaseDlg, public IDidoInfo
{
    Q_OBJECT

public:
    CColourMatcherImageDlg(std::string windowName, QWidget* parent, IZarimSettings& settings,
                           IColourMatcherController& controller);

    bool Startup() override;
    // Showing the hidden dialog makes the next refresh ask for an image when none is loaded;
    // hiding it frees the image's pixels (its path stays).
    void ShowDlg(bool show) override;
    // Asks for an image when none is loaded yet (once per showing), reads the file again when
    // its pixels were freed, then shows the image there is.
    void Refresh() override;
    void GetTitlebarText(std::string& text) override;

    // Loads the file (a local 8-bit path) in place of the image; on failure the error is set and
    // the image, path and id stay as they were.
    bool LoadImageFile(const std::string& path, std::string& error);

    CHdrImageSource* GetDidoData() override;
    int GetDidoWidth() override;
    int GetDidoHeight() override;
    const char* GetDidoFilename() override;
    int GetDidoDataUniqueId() override;

    CButtonsBrowse* GetBrowseButton() const { return m_pBrowse; }

public slots:
    void slotBrowseButtonPressed();

protected:
    void RepositionLayout() override;

private:
    // Reads the file's pixels into the image; on failure the image stays as it was.
    bool ReadImageFile(const std::string& path, std::string& error);
    // Reads the file of the image again after a hiding freed its pixels; when that fails the
    // error is shown and the dialog is left without an image.
    void ReloadImage();

    CButtonsBrowse* m_pBrowse;
    CHdrImageSource m_cImage;
    std::string m_strPath;
    int m_nUniqueId;
    bool m_bAskForImage;
};
