#pragma once

#include <string>

class QWidget;

// The export settings the production render dialog shows and the user's choices, under the
// names of the project's keys.
struct CProductionRenderChoices
{
    std::string m_strFile;                 // "file"
    unsigned m_nSizeId = 0;                // "sizeID": 5 is the custom width
    bool m_bFastRender = false;            // "fastpreview"; "quickrender" is its opposite
    bool m_bFlipOutput = false;            // "fliplongitude"
    unsigned m_nFileType = 0;              // "typeID"
    unsigned m_nCustomWidth = 0;           // "customwidth"
    int m_nTargetHostId = 0;               // "targethostid"
    int m_nTargetRendererId = 0;           // "targetrendererid"
    float m_fRotation = 0.0f;              // "customrotation"
    unsigned m_nFileFormatOption = 1;      // "exportfileformatoptions"
    bool m_bTileOutput = false;            // "exporttiledfile"
    bool m_bMipmapOutput = false;          // "exportmipmappedfile"
    std::string m_strColourSpace;          // "exportcolourspace"
    unsigned m_nCardExportResolution = 0;  // "cardexportresolution"
    bool m_bThumbnails = false;            // "prgeneratethumbnails"
    unsigned m_nThumbnailSize = 0;         // "prthumbnailsize"
    bool m_bRenderViewSnapshot = false;    // "prgeneraterenderviewsnapshot"
    bool m_bProjectFile = false;           // "prgenerateprojectfile"
    std::string m_strRenderViewSubFolder;  // "prsubfolderrenderview"
    std::string m_strThumbnailSubFolder;   // "prsubfolderthumbnail"
    std::string m_strProjectFileSubFolder; // "prsubfolderprojectfile"
    // Chosen only: the width of the map to render.
    unsigned m_nRenderWidth = 0;
};

// The production render settings dialog as the production render asks it.
class IProductionRenderDialog
{
public:
    enum eOutcome
    {
        ePRD_Failed,          // the dialog could not be made
        ePRD_Rejected,
        ePRD_Accepted,        // closed with OK: nothing to render
        ePRD_RenderRequested, // closed with Render
    };

    // Runs the dialog modally over parent, starting from choices; when the user asks for a
    // render, choices holds what was chosen.
    virtual eOutcome Run(QWidget* parent, CProductionRenderChoices& choices) = 0;

protected:
    ~IProductionRenderDialog() = default;
};
