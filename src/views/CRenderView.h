#pragma once

#include "core/CCacheColour.h"
#include "core/eUpVector.h"
#include "kit/CSingleToggleButtonStripItem.h"
#include "scene/lightnode/LightNodeTypes.h"
#include "scene/lightnode/eChannels.h"
#include "scene/project/eRenderViewStyle.h"

#include <QWidget>

#include <memory>

class CButtonsFitModel;
class CColorIoControl;
class CEditBox;
class CPauseButton;
class CRenderViewCtrl;
class CSingleToggleButtonStrip;
class CZarimComboBox;
class CZarimGridLayout;
class CZarimNamedGuiItem;
class IGlobalDataController;
class IGlowvex;
class IGlowvexExternalComms;
class IGlowvexHost;
class IGlowvexInternalComms;
class IGlowvexViewState;
class QProgressBar;
class QScrollArea;
class RUZOrAvaruziVazoridu;

// The page of the "Render View" dock: the renderer's picture between a tool row (mouse tools,
// fit-model button, camera list, colour bar) and a status row (light-paint mode, sampling
// progress, pause, frame). The controller reaches the render view through this page.
class CRenderView : public QWidget
{
    Q_OBJECT

public:
    CRenderView(QWidget* parent, IGlowvexHost& host, IGlowvexExternalComms& external,
                IGlowvexInternalComms& internal, IGlowvex& glowvex, IGlowvexViewState& viewState,
                RUZOrAvaruziVazoridu& project, IGlobalDataController& globalDataController);
    ~CRenderView() override;
    CRenderView(const CRenderView&) = delete;
    CRenderView& operator=(const CRenderView&) = delete;

    bool Startup();

    CRenderViewCtrl* GetSiteForGlowvexCtrl() const { return m_pCtrl; }
    bool GetGlowvexViewSize(int& width, int& height) const;
    void ViewBeingHidden(bool hidden);
    bool UpdateRenderView(eRenderViewStyle style, unsigned width, unsigned height);
    bool SyncRenderViewToProject();
    void SyncCameraView();
    void SyncGlowvexViewToProjectSettings();
    void NotifySceneChange();
    void SyncToCurrentAnimationFrame();
    void InitialiseUpVector(eUpVector up);
    void SwitchToLightPaintMode(eLightPaintMode mode);
    void SetToPotentialInvalidViewState();
    void BroadcastUnPaused();
    void SyncPauseButtonState();
    void RequestGlowvexImageRefresh();
    void RefreshProgressBar();
    // The renderer's image through the display pipeline, the caller's own; false without one.
    bool GetTransformedRenderViewData(std::unique_ptr<CCacheColour[]>& pixels, int& width,
                                      int& height);

    void PopulateCameraList();
    void UpdateRenderViewToolState();
    void UpdateTimeEdit();
    void LimitTimeFrame();

    // The page's controls, for the controller's layout and for tests.
    CSingleToggleButtonStrip* GetToolStrip() const { return m_pToolStrip; }
    CZarimComboBox* GetCameraList() const { return m_pCameraList; }
    CZarimComboBox* GetLightPaintList() const { return m_pLightPaintList; }
    CEditBox* GetFrameField() const { return m_pFrameField; }
    CPauseButton* GetPauseButton() const { return m_pPauseButton; }
    QProgressBar* GetProgressBar() const { return m_pProgressBar; }
    CButtonsFitModel* GetFitModelButton() const { return m_pFitModelButton; }
    CColorIoControl* GetColourBar() const { return m_pColourBar; }
    QScrollArea* GetScrollArea() const { return m_pScrollArea; }
    float GetTimeStep() const { return m_fTimeStep; }

public slots:
    void slotViewSpaceChanged(const char* pDisplay, const char* pView);
    void slotColourChannelChanged(eChannels eChannel);
    void slotExposureChanged(float fExposure);
    void slotRenderViewToolChanged(int nEvent);
    void slotCameraChanged(int nSelection);
    void slotTimeStep(int nSteps);
    void slotResetTime();
    void slotTimeTextChanged();
    void slotPauseClicked();
    void slotLightPaintModeChanged(int);
    void slotFitModelButtonPressed();

private:
    bool BuildControls();
    bool ConnectControls();
    void LayOutRows();
    // Stores the time, sends it and marks the picture as possibly stale.
    void ApplyTime(float seconds);

    CRenderViewCtrl* m_pCtrl = nullptr;
    QScrollArea* m_pScrollArea = nullptr;
    CZarimGridLayout* m_pToolGrid = nullptr;
    CZarimGridLayout* m_pMainGrid = nullptr;
    CZarimGridLayout* m_pStatusGrid = nullptr;
    CColorIoControl* m_pColourBar = nullptr;
    CSingleToggleButtonStrip* m_pToolStrip = nullptr;
    CZarimComboBox* m_pCameraList = nullptr;
    CZarimComboBox* m_pLightPaintList = nullptr;
    QProgressBar* m_pProgressBar = nullptr;
    CPauseButton* m_pPauseButton = nullptr;
    CEditBox* m_pFrameField = nullptr;
    CButtonsFitModel* m_pFitModelButton = nullptr;
    std::unique_ptr<CZarimNamedGuiItem> m_pLightPaintRow;
    QWidget* m_pMiddle = nullptr;
    float m_fTimeStep = 0.128f;
    float m_fStart = 0.0f;
    float m_fEnd = 0.0f;
    // This page's copy of the tool table: the strip keeps hover and active states in it.
    CSingleToggleButtonStripItem m_aToolItems[8];

    IGlowvex& m_rGlowvex;
    IGlowvexHost& m_rHost;
    IGlowvexExternalComms& m_rExternal;
    IGlowvexInternalComms& m_rInternal;
    IGlowvexViewState& m_rViewState;
    RUZOrAvaruziVazoridu& m_rProject;
    IGlobalDataController& m_rGlobalDataController;
};
