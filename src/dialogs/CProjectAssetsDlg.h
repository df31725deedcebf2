#pragma once

#include "kit/CZarimDlg.h"

#include <QPoint>

#include <string>
#include <vector>

class CButtonsClose;
class CProjectAsset;
class CProjectAssetListBox;
class CProjectAssetListBoxItem;
class CZarimPushButton;
class IGlobalDataController;
class IProjectAssets;

// "Project Assets": the render view's model and backplate and every image the light nodes use;
// a double click picks a new file, the cross clears one, "Relink Presets" finds missing images
// in the presets folder. Every change reaches the project at once.
class CProjectAssetsDlg : public CZarimDlg
{
    Q_OBJECT

public:
    CProjectAssetsDlg(std::string windowName, QWidget* parent, IZarimSettings& settings,
                      IProjectAssets& assets, IGlobalDataController& globalData);

    bool Startup();
    bool InitialiseList();

    IProjectAssets& m_rAssets;
    IGlobalDataController& m_rGlobalData;
    CProjectAssetListBox* m_pList = nullptr;
    CButtonsClose* m_pCloseButton = nullptr;
    CZarimPushButton* m_pRelinkButton = nullptr;
    CProjectAssetListBoxItem* m_p3DModelItem = nullptr;
    CProjectAssetListBoxItem* m_pBackplateItem = nullptr;

public slots:
    void slotCloseButtonPressed();
    void slotRelinkPresetsPressed();
    void slotListBoxEventRaised(int nItemEvent, int nParameters, QPoint& qClickPoint);

private:
    // Sets the asset of that kind to the path (empty clears it) and shows it in its row.
    void ApplyPath(int kind, std::string path);
    // Widens the list until every row's name shows whole, within the screen's width.
    void FitNames(const std::vector<CProjectAsset>& images);
    // Heightens the list until all its rows show, within the screen's height.
    void FitRows(int rows);

protected:
    void showEvent(QShowEvent* event) override;
};
