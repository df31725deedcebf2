#pragma once

#include "kit/CZarimDlg.h"
#include "scene/shading/CGradient.h"

#include <string>

class CButtonsOK;
class CCheckBox;
class CFalloffInterpolationStrip;
class CGraphCtrl;
class CGrayScaleControl;
class CGrayscaleGradientCtrl;
class ICurrentNodeCustomFalloffChange;
class IDisplayValueScaler;

// The floating "Custom Gradient" window that shapes a grey falloff gradient: a curve graph, a
// grey peg bar, a vertical grey-value bar for the selected peg, the interpolation buttons and a
// log-transfer box. It edits its own copy and hands each completed edit to the falloff source as
// one undo step; drag steps stay in the window.
class CCustomGradientDlg : public CZarimDlg
{
    Q_OBJECT

public:
    CCustomGradientDlg(std::string windowName, QWidget* parent, IZarimSettings& settings,
                       IDisplayValueScaler& scaler);

    bool Startup();
    // Makes source the current source and loads its gradient; sends nothing.
    void RefreshFromSource(ICurrentNodeCustomFalloffChange& source);
    // To the stored position when hidden, then shown, raised and repainted.
    void ShowDlg();
    // Position stored and hidden, when visible.
    void HideDlg();
    // The tail of every edit: with addToUndo the gradient and the log state go to the source;
    // then the graph and the grey-value bar refresh.
    void UpdateGradient(bool addToUndo);

    const CGradient& GetWorkingGradient() const { return m_Gradient; }
    CFalloffInterpolationStrip* GetInterpolationStrip() const { return m_pStrip; }
    CCheckBox* GetLogBox() const { return m_pLogBox; }
    CGraphCtrl* GetGraph() const { return m_pGraph; }
    CGrayscaleGradientCtrl* GetPegBar() const { return m_pPegBar; }
    CGrayScaleControl* GetGrayScale() const { return m_pGrayScale; }
    CButtonsOK* GetOkButton() const { return m_pOk; }

public slots:
    void slotClickedCosine();
    void slotClickedBezier();
    void slotClickedLinear();
    void slotClickedStep();
    void slotGradientUpdated(bool bAddToUndoSystem);
    void slotPegClicked(int nPegID);
    void slotOkButtonPressed();
    void slotLogTransformClicked();
    void slotGraphUpdated(const float fx, const float fy, int nPeg, bool bDragging);
    void slotGraphDoubleClicked(const float fx, const float fy);

private:
    bool Connect();
    void SetInterpolation(CGradient::InterpolationMethod method);

    IDisplayValueScaler& m_rScaler;
    ICurrentNodeCustomFalloffChange* m_pSource;
    CGradient m_Gradient;
    CFalloffInterpolationStrip* m_pStrip;
    CCheckBox* m_pLogBox;
    CGraphCtrl* m_pGraph;
    CGrayscaleGradientCtrl* m_pPegBar;
    CGrayScaleControl* m_pGrayScale;
    CButtonsOK* m_pOk;
};
