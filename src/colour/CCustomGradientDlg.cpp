/*
 * Builds the window from child controls around one working gradient, m_Gradient, and keeps them in
 * step while the user edits it. RefreshFromSource copies the source's gradient in; clicks and
 * drags in the children arrive through the slots wired by Connect and end, when they change
 * something, in UpdateGradient. That method sends the gradient and the log state back for a
 * completed edit, then refreshes the graph and the grey-value bar. Startup has to succeed before
 * any edit, as the child pointers are null until it makes them.
 */
#include "colour/CCustomGradientDlg.h"

#include "colour/CCustomGradientDlgResources.h"
#include "colour/CFalloffInterpolationStrip.h"
#include "colour/CGraphCtrl.h"
#include "colour/CGrayScaleControl.h"
#include "colour/CGrayscaleGradientCtrl.h"
#include "interfaces/ICurrentNodeCustomFalloffChange.h"
#include "kit/CButtonsOK.h"
#include "kit/CCheckBox.h"
#include "kit/ZarimLook.h"

#include <QDebug>

#include <utility>

namespace {

// Startup derives the layout from these values and the strip's height. The graph covers x 50 to
// 499, since 50 + 450 - 1 = 499.
const QSize g_sizeGraph(450, 280);
const int g_nGraphLeft = 50;
const int g_nPegBarGap = 10;
const int g_nPegBarHeight = 30;
const int g_nRightMargin = 10;

} // namespace

// Creates no children; the null strip pointer lets RefreshFromSource tell that Startup has not
// run. The scaler is held by reference and must outlive its use here.
CCustomGradientDlg::CCustomGradientDlg(std::string windowName, QWidget* parent,
                                       IZarimSettings& settings, IDisplayValueScaler& scaler)
    : CZarimDlg(parent,
                Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
                std::move(windowName) + "_CG", settings)
    , m_rScaler(scaler)
    , m_pSource(nullptr)
    , m_pStrip(nullptr)
    , m_pLogBox(nullptr)
    , m_pGraph(nullptr)
    , m_pPegBar(nullptr)
    , m_pGrayScale(nullptr)
    , m_pOk(nullptr)
{
}

bool CCustomGradientDlg::Startup()
{
    RegisterCustomGradientDlgResources();
    // Creation order matters: the strip's height places the graph, the graph places the bars, and
    // the grey-value bar takes a reference to the peg bar.
    m_pStrip = new CFalloffInterpolationStrip(this, QPoint(0, 0));
    if (!m_pStrip->Startup())
        return false;

    m_pLogBox = new CCheckBox(this, QPoint(0, 0), nullptr, ":res/CustomFalloffLogCheckbox.bmp",
                              ":res/CustomFalloffLogCheckbox_Selected.bmp", QPoint(0, 3),
                              QPoint(28, 28), QPoint(0, 28), QPoint(0, 0), QPoint(0, 56),
                              "Apply log a transfer to curve to give more control over low "
                              "intensity values");
    if (!m_pLogBox->Startup(false))
        return false;

    const int graphTop = m_pStrip->y() + m_pStrip->height();
    const QRect graph(QPoint(g_nGraphLeft, graphTop), g_sizeGraph);
    m_pGraph = new CGraphCtrl(this, graph, m_Gradient);
    if (!m_pGraph->Startup(false))
        return false;

    // With a graph top of 31 the graph ends at row 310 and the peg bar covers rows 321 to 350,
    // which leaves the gap of 10 rows between them.
    const int pegBarTop = graph.top() + graph.height() + g_nPegBarGap;
    m_pPegBar = new CGrayscaleGradientCtrl(
        this, QRect(QPoint(graph.left(), pegBarTop), QPoint(graph.right(), pegBarTop + g_nPegBarHeight - 1)),
        m_Gradient);
    if (!m_pPegBar->Startup())
        return false;

    m_pGrayScale = new CGrayScaleControl(
        this, QRect(QPoint(4, graph.top() - 2), QPoint(48, graph.top() + graph.height() + 1)),
        *m_pPegBar, m_rScaler, true);
    if (!m_pGrayScale->Startup())
        return false;

    m_pOk = new CButtonsOK(this);
    m_pOk->resize(m_pOk->width(), m_pOk->sizeHint().height());
    // Right-aligned with the graph, as is the log box below. QRect::right() is the last pixel
    // inside, hence the + 1: a box 28 wide starts at 472 and ends at 499.
    m_pOk->move(graph.right() - m_pOk->width() + 1, m_pPegBar->geometry().bottom() + 1);
    m_pLogBox->move(graph.right() - m_pLogBox->width() + 1, m_pStrip->y());

    // Runs after the last child is made, because Connect uses the child pointers as senders.
    if (!Connect())
        return false;

    // The window is fitted to the union of the children plus a margin on the right; a rightmost
    // pixel of 499 gives a width of 510.
    QRect bounds = m_pStrip->geometry();
    for (const QWidget* child : {static_cast<QWidget*>(m_pLogBox), static_cast<QWidget*>(m_pGraph),
                                 static_cast<QWidget*>(m_pPegBar),
                                 static_cast<QWidget*>(m_pGrayScale), static_cast<QWidget*>(m_pOk)})
        bounds = bounds.united(child->geometry());
    setFixedSize(bounds.right() + 1 + g_nRightMargin, bounds.bottom() + 1);
    QPalette colours = palette();
    colours.setColor(QPalette::All, QPalette::Window, ZarimLook::WindowBackground());
    setPalette(colours);
    setAutoFillBackground(true);
    setWindowTitle("Custom Gradient");
    return true;
}

bool CCustomGradientDlg::Connect()
{
    // The chain stops at the first connection that fails, and Startup then returns false.
    return connect(m_pPegBar, &CGrayscaleGradientCtrl::itemGradientUpdated, this,
                   &CCustomGradientDlg::slotGradientUpdated) &&
           connect(m_pPegBar, &CGrayscaleGradientCtrl::itemPegClicked, this,
                   &CCustomGradientDlg::slotPegClicked) &&
           connect(m_pStrip, &CFalloffInterpolationStrip::itemClickedCosine, this,
                   &CCustomGradientDlg::slotClickedCosine) &&
           connect(m_pStrip, &CFalloffInterpolationStrip::itemClickedBezier, this,
                   &CCustomGradientDlg::slotClickedBezier) &&
           connect(m_pStrip, &CFalloffInterpolationStrip::itemClickedLinear, this,
                   &CCustomGradientDlg::slotClickedLinear) &&
           connect(m_pStrip, &CFalloffInterpolationStrip::itemClickedStep, this,
                   &CCustomGradientDlg::slotClickedStep) &&
           connect(m_pLogBox, &CCheckBox::itemBoxClicked, this,
                   &CCustomGradientDlg::slotLogTransformClicked) &&
           connect(m_pGraph, &CGraphCtrl::itemGraphUpdated, this,
                   &CCustomGradientDlg::slotGraphUpdated) &&
           connect(m_pGraph, &CGraphCtrl::itemGraphDoubleClicked, this,
                   &CCustomGradientDlg::slotGraphDoubleClicked) &&
           connect(m_pOk, &CButtonsOK::itemOkButtonPressed, this,
                   &CCustomGradientDlg::slotOkButtonPressed);
}

void CCustomGradientDlg::RefreshFromSource(ICurrentNodeCustomFalloffChange& source)
{
    // Only the address is kept, so the source must stay alive while edits can still reach it.
    m_pSource = &source;
    m_Gradient = source.AccessCurrentNodeFalloffGradient();
    // Before Startup there is nothing to show, so only the source and the gradient copy are kept.
    if (!m_pStrip)
        return;
    // The strip's setters raise no click signal, so showing the method does not come back as an
    // edit.
    switch (source.GetCurrentNodeFalloffGradient().GetInterpolationMethod()) {
    case CGradient::IM_LINEAR:
        m_pStrip->SetToLinear();
        break;
    case CGradient::IM_STEP:
        m_pStrip->SetToStep();
        break;
    case CGradient::IM_COSINE:
        m_pStrip->SetToCosine();
        break;
    case CGradient::BezierGrayscale:
        m_pStrip->SetToBezier();
        break;
    }
    m_pLogBox->SetChecked(source.LogTransform());
    m_pGraph->RefreshFromSource(m_Gradient);
    m_pPegBar->UpdateGradient(m_Gradient);
    m_pGrayScale->RefreshFromSource(*m_pPegBar);
}

void CCustomGradientDlg::ShowDlg()
{
    // A window already on screen stays where the user put it; without a stored position a hidden
    // one is shown where it is.
    if (!isVisible()) {
        QPoint position;
        if (ReadSettings(position))
            move(position);
        show();
    }
    raise();
    update();
}

void CCustomGradientDlg::HideDlg()
{
    if (!isVisible())
        return;
    // Stored before hiding. The check above keeps a second call from writing the position again.
    WriteSettings(pos());
    hide();
}

void CCustomGradientDlg::UpdateGradient(bool addToUndo)
{
    // Without a source the edit shows in the window but goes nowhere. The peg bar is not refreshed
    // here, so code that changes m_Gradient outside the bar must update it first, as
    // SetInterpolation and the graph slots do.
    if (addToUndo && m_pSource)
        m_pSource->CurrentNodeFalloffChanged(m_Gradient, m_pLogBox->IsChecked(), true);
    m_pGraph->RefreshFromSource(m_Gradient);
    m_pGrayScale->RefreshFromSource(*m_pPegBar);
}

void CCustomGradientDlg::SetInterpolation(CGradient::InterpolationMethod method)
{
    m_Gradient.SetInterpolationMethod(method);
    // Comes before UpdateGradient, which refreshes the grey-value bar from the peg bar.
    m_pPegBar->RefreshCurrentGradient();
    UpdateGradient(true);
}

void CCustomGradientDlg::slotClickedCosine()
{
    SetInterpolation(CGradient::IM_COSINE);
}

void CCustomGradientDlg::slotClickedBezier()
{
    SetInterpolation(CGradient::BezierGrayscale);
}

void CCustomGradientDlg::slotClickedLinear()
{
    SetInterpolation(CGradient::IM_LINEAR);
}

void CCustomGradientDlg::slotClickedStep()
{
    SetInterpolation(CGradient::IM_STEP);
}

void CCustomGradientDlg::slotGradientUpdated(bool bAddToUndoSystem)
{
    // Nothing is copied from the bar, so m_Gradient must already hold its edit when the signal
    // arrives.
    UpdateGradient(bAddToUndoSystem);
}

void CCustomGradientDlg::slotPegClicked(int nPegID)
{
    // Choosing a peg edits nothing, so the source is not told and no undo step arises.
    m_pGrayScale->RefreshFromSource(*m_pPegBar);
    m_pGraph->SetControlPointToHighlight(nPegID);
}

void CCustomGradientDlg::slotOkButtonPressed()
{
    // Sends no gradient, because each completed edit has already gone through UpdateGradient.
    done(1);
}

void CCustomGradientDlg::slotLogTransformClicked()
{
    // The gradient is unchanged, but the log state travels with it, so a toggle is an undo step of
    // its own.
    UpdateGradient(true);
}

void CCustomGradientDlg::slotGraphUpdated(const float fx, const float fy, int nPeg,
                                          bool bDragging)
{
    if (nPeg < 0 || nPeg >= m_Gradient.GetPegCount())
        return;
    // The height on the graph becomes the grey and fx the position. The returned index, not nPeg,
    // is used from here on, so the selection follows the peg if its index changes.
    const int index = m_Gradient.SetPeg(nPeg, CGrayScaleControl::GreyColour(fy), fx);
    m_pPegBar->ForcePegSelection(index);
    m_pGraph->SetControlPointToHighlight(index);
    // Drag steps only refresh the window; the call with bDragging false sends the result as one
    // undo step.
    UpdateGradient(!bDragging);
}

void CCustomGradientDlg::slotGraphDoubleClicked(const float fx, const float fy)
{
    if (m_Gradient.GetPegCount() >= CGradient::sm_nMaxPegCount) {
        qDebug("Gradient is full: no peg added");
        return;
    }
    const int index = m_Gradient.AddPeg(CGrayScaleControl::GreyColour(fy), fx);
    // A negative index means no peg was added, so neither the selection nor the source is touched.
    if (index < 0)
        return;
    m_pPegBar->ForcePegSelection(index);
    m_pGraph->SetControlPointToHighlight(index);
    m_pGrayScale->update();
    UpdateGradient(true);
}
