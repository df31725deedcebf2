/*
 * Declares a dock widget that is also the requester of its own thumbnail renders, so finished,
 * failed and skipped jobs come back to it through IRenderRequester. Its slots take the same
 * arguments as the signals of CPresetWidget: a preset reference for a double click and a string
 * for a selection. The project, settings, render manager and preset handler are held by reference,
 * so they must outlive the panel.
 */
#pragma once

#include "render/IRenderRequester.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class CPreset;
class CPresetWidget;
class CZarimComboBox;
class CZarimGridLayout;
class CZarimGridLayoutSpacer;
class IGlobalData;
class IPresetHandler;
class IRenderManager;
class IZarimSettings;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class RUZOrAvaruziVazoridu;

// The "Presets" dock: one thumbnail tile per loaded preset in as many columns as fit, filtered
// by a tag list, with the selected preset's description below.
class CPresetPanel : public QWidget, public IRenderRequester
{
    Q_OBJECT

public:
    CPresetPanel(QWidget* parent, RUZOrAvaruziVazoridu& project, IGlobalData& globalData,
                 IZarimSettings& settings, IRenderManager& renderManager,
                 IPresetHandler& presetHandler);

    bool Startup();
    void SetActive(bool active);

    // IRenderRequester: a finished thumbnail goes to the tile of its preset.
    void RenderComplete(CRenderJob* job) override;
    void RenderFailed(CRenderJob* job) override;
    void RenderSkipped(CRenderJob* job) override;

    void ResetSelection(bool lock);
    void CalcualteTileCount(const QSize& size, unsigned& columns, unsigned& rows,
                            bool assumeScrollBar);
    void RecaluclateLayout(const char* tag, bool keepShape);
    void PopulateTagCombo();

    QRect m_rectStored;
    QVBoxLayout* m_pOuterLayout = nullptr;
    CZarimGridLayout* m_pGrid = nullptr;
    QScrollArea* m_pScrollArea = nullptr;
    CZarimComboBox* m_pTagList = nullptr;
    QString m_strCurrentFilter;
    QString m_strPreferredTag = "StudioLights";
    QString m_strFallbackTag = "All";
    QLineEdit* m_pDescription = nullptr;
    unsigned m_nThumbnailSize = 64;
    // The 64-pixel thumbnail plus a margin of 3 on each side: 64 + 2 * 3 = 70. CPresetWidget.cpp
    // fixes its tiles with constants of its own, so a change here needs the same change there.
    unsigned m_nTileSize = 70;
    unsigned m_nShownCount = 0;
    unsigned m_nColumns = 0;
    unsigned m_nRows = 0;
    RUZOrAvaruziVazoridu& m_rProject;
    IRenderManager& m_rRenderManager;
    IZarimSettings& m_rSettings;
    IPresetHandler& m_rPresetHandler;
    // Both pointers are raw, so a pair holds good only while its tile and its preset exist.
    std::vector<std::pair<CPresetWidget*, CPreset*>> m_vecTiles;
    CZarimGridLayoutSpacer* m_pRightSpacer = nullptr;
    CZarimGridLayoutSpacer* m_pBottomSpacer = nullptr;

public slots:
    void slotFilterComboChanged(const QString& qstrFilterText);
    void slotPresetDoubleClicked(CPreset& rPreset);
    // The presetSelected signal of a tile passes the preset's m_strKey here.
    void slotPresetSelected(const std::string& rstrGUID);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
