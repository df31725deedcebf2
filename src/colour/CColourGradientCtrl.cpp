/*
 * Edits a private copy of a gradient, one selected peg at a time, and keeps the bar, swatch,
 * slider, position box and buttons in step with it. The constructor only stores its arguments, so
 * Startup must succeed before the slots can run. Most edits write the peg into m_Gradient, select
 * the index that comes back, refresh the widgets and emit itemGradientUpdated. Picker and slider
 * colours share one path, CurrentNodeSolidColourChange. The signal's bool is false for a change
 * still in progress and true for a finished one.
 */
#include "colour/CColourGradientCtrl.h"

#include "colour/CColourPickerSwatch.h"
#include "colour/CGradientColourBar.h"
#include "interfaces/IGradientSyncHandler.h"
#include "interfaces/ILuminosityPicker.h"
#include "kit/CButtonsDelete.h"
#include "kit/CButtonsSync.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CWidgetStandin.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimNamedGuiItem.h"
#include "kit/CZarimWidgetGroup.h"

#include <QDebug>

#include <algorithm>

namespace {

// Only the bar's starting size: its width follows the layout, so the slots divide by the current
// width instead of this one.
const QSize g_sizeBar(316, 35);
const QSize g_sizeSwatch(20, 20);
const QSize g_sizePlaceholder(70, 20);
const QColor g_colSliderBackground(30, 30, 30);
const int g_nLabelWidth = 100;

} // namespace

// The pickers and the sync handler are borrowed, not owned, and must outlive the control.
CColourGradientCtrl::CColourGradientCtrl(QWidget* parent, const QPoint& pos, CGradient& gradient,
                                         IColourPicker* colourPicker,
                                         ILuminosityPicker* luminosityPicker,
                                         IGradientSyncHandler& syncHandler, bool syncDisabled,
                                         eSwatchStyle style)
    : QWidget(parent)
    , m_pDelete(nullptr)
    , m_pPegLocation(nullptr)
    , m_pPlaceholder(nullptr)
    , m_pSync(nullptr)
    , m_pSwatch(nullptr)
    , m_pValueSlider(nullptr)
    , m_pBar(nullptr)
    , m_Gradient(gradient)
    , m_bSyncAvailable(false)
    , m_pColourPicker(colourPicker)
    , m_pLuminosityPicker(luminosityPicker)
    , m_rSyncHandler(syncHandler)
    , m_bSyncDisabled(syncDisabled)
    , m_pDlgInstigator(nullptr)
    , m_bUpdatingPosition(false)
    , m_eSwatchStyle(style)
{
    move(pos);
}

// Qt deletes child widgets in the QWidget destructor, which runs after m_pSliderRecord is gone,
// hence the explicit delete. If Startup never ran, the pointer is null and the delete does
// nothing.
CColourGradientCtrl::~CColourGradientCtrl()
{
    // The slider set reads the record until it goes: destroy it first.
    delete m_pValueSlider;
}

bool CColourGradientCtrl::Startup(const char* caption)
{
    // The record has to exist before BuildLayout, which gives the slider set a raw pointer to it.
    // SliderGrey later reads the current value from the same record.
    m_pSliderRecord = std::make_unique<CSlider>();
    CSlider& record = *m_pSliderRecord;
    record = CSlider();
    record.m_nId = 0;
    record.m_fCurrentValue = 1.0f;
    record.m_fDefaultValue = 1.0f;
    record.m_fMinValue = 0.0f;
    record.m_fMaxValue = 1.0f;
    record.m_bSplitRange = false;
    record.m_fUpperValue = 0.0f;
    record.m_nDecimals = 3;
    record.m_fStepSize = 0.1f;
    record.m_bPropertyChangeFlag = true;
    record.m_pszToolTip = "Set value of currently selected peg";
    record.m_pszLabel = "Peg Value";

    m_pDelete = new CButtonsDelete(nullptr);
    m_pSync = new CButtonsSync(nullptr, QPoint(0, 0));
    m_pSwatch = new CColourPickerSwatch(nullptr, QRect(QPoint(0, 0), g_sizeSwatch), *this, *this);
    m_pBar = new CGradientColourBar(nullptr, QRect(QPoint(0, 0), g_sizeBar), m_Gradient, false);
    m_pPegLocation = new CFloatingPointEditBox(nullptr, QPoint(0, 0), 0.0f, 1.0f, 3, 0.01f,
                                               "Current peg value", false);
    // A typed position is one edit, taken when it is confirmed.
    m_pPegLocation->setKeyboardTracking(false);
    m_pPlaceholder = new CWidgetStandin(nullptr);
    m_pPlaceholder->SetStandinSize(g_sizePlaceholder);

    // The order matters: BuildLayout creates the slider set and the rows, Connect needs the
    // widgets, and the widgets' own Startup comes last. The first failure ends Startup with false.
    if (!BuildLayout(caption) || !Connect())
        return false;
    if (!m_pSwatch->Startup() || !m_pBar->Startup() || !m_pPegLocation->Startup(0.0f))
        return false;
    // The control starts in the same state as ShowEndPegState leaves: no Delete, no Sync, and the
    // placeholder instead of the position box. The sync handler is called from here, so it must be
    // ready to answer while Startup is still running.
    m_pPegLocation->SetValue(0.0f);
    m_pDelete->HideButMaintainFootprint(true);
    m_pPegLocation->hide();
    m_pPlaceholder->show();
    m_bSyncAvailable = false;
    m_rSyncHandler.SetSyncAvailable(*this, false);
    m_pSync->HideButMaintainFootprint(true);
    return true;
}

// Builds four rows: bar, swatch, value slider and peg location. Both the swatch and the slider are
// created whatever the style, so the rest of the code can update either one without asking which
// is visible.
bool CColourGradientCtrl::BuildLayout(const char* caption)
{
    auto* grid = new CZarimGridLayout(this);
    m_pBarRow = std::make_unique<CZarimNamedGuiItem>(m_pBar, caption, g_nLabelWidth, false,
                                                     Qt::AlignVCenter);
    m_pColourRow = std::make_unique<CZarimNamedGuiItem>(m_pSwatch, "Color", g_nLabelWidth, true,
                                                        Qt::AlignVCenter);
    // Passing *this as the handler brings slider movements back through SliderPropertyChanged and
    // StopRefresh.
    m_pValueSlider = new CSliderSet(this, QPoint(0, 0), m_pSliderRecord.get(), 1, true,
                                    g_colSliderBackground, *this, true);
    m_pValueSlider->Initialise(0, 0.0f);
    m_pValueSlider->SetActive(true);

    auto* group = new CZarimWidgetGroup(nullptr);
    group->AddWidgetToRightHandSide(m_pPegLocation);
    // The placeholder shares the group with the position box because exactly one of the two is
    // meant to be visible at a time.
    group->AddWidgetToRightHandSide(m_pPlaceholder);
    group->AddWidgetToRightHandSide(m_pDelete);
    group->AddWidgetToRightHandSide(m_pSync);
    m_pLocationRow = std::make_unique<CZarimNamedGuiItem>(group, "Peg Location", g_nLabelWidth,
                                                          true, Qt::AlignVCenter);
    if (!m_pBarRow->m_pLayout || !m_pColourRow->m_pLayout || !m_pLocationRow->m_pLayout)
        return false;
    grid->addLayout(m_pBarRow->m_pLayout, 0, 0);
    grid->addLayout(m_pColourRow->m_pLayout, 1, 0);
    grid->addWidget(m_pValueSlider, 2, 0);
    grid->addLayout(m_pLocationRow->m_pLayout, 3, 0);

    // A value ramp edits its peg with the slider, a colour ramp with the swatch; the other row is
    // hidden.
    if (m_eSwatchStyle == SS_VALUE) {
        m_pColourRow->hide();
        m_pValueSlider->Show(true);
    } else {
        m_pColourRow->show();
        m_pValueSlider->Show(false);
    }

    // The bar alone may grow sideways; the small controls keep their size when the window is
    // widened.
    m_pBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (QWidget* fixed : {static_cast<QWidget*>(m_pSwatch), static_cast<QWidget*>(m_pPegLocation),
                           static_cast<QWidget*>(m_pPlaceholder), static_cast<QWidget*>(m_pDelete),
                           static_cast<QWidget*>(m_pSync)})
        fixed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return true;
}

// The chain stops at the first connection that fails and returns false, which makes Startup fail
// as well.
bool CColourGradientCtrl::Connect()
{
    return connect(m_pDelete, &CButtonsDelete::itemDeleteButtonPressed, this,
                   &CColourGradientCtrl::slotDeleteButtonPressed) &&
           connect(m_pSync, &CButtonsSync::itemSyncButtonPressed, this,
                   &CColourGradientCtrl::slotSyncButtonPressed) &&
           connect(m_pBar, &CGradientColourBar::itemStartPegClicked, this,
                   &CColourGradientCtrl::slotStartPegClicked) &&
           connect(m_pBar, &CGradientColourBar::itemEndPegClicked, this,
                   &CColourGradientCtrl::slotEndPegClicked) &&
           connect(m_pBar, &CGradientColourBar::itemDoubleClicked, this,
                   &CColourGradientCtrl::slotDoubleClickedColourGradient) &&
           connect(m_pBar, &CGradientColourBar::itemDragPeg, this,
                   &CColourGradientCtrl::slotDragPeg) &&
           connect(m_pBar, &CGradientColourBar::itemReleasePeg, this,
                   &CColourGradientCtrl::slotReleasePeg) &&
           connect(m_pBar, &CGradientColourBar::itemPegClicked, this,
                   &CColourGradientCtrl::slotPegClicked) &&
           connect(m_pPegLocation, &CFloatingPointEditBox::itemEditBoxUpdated, this,
                   &CColourGradientCtrl::slotCurrentPegValueEditBoxModified);
}

// Before Startup this only stores the copy, which Startup then passes to the bar.
void CColourGradientCtrl::UpdateGradient(const CGradient& gradient, bool alsoPicker)
{
    m_Gradient = gradient;
    RefreshCurrentGradient(alsoPicker);
}

void CColourGradientCtrl::RefreshCurrentGradient(bool alsoPicker)
{
    // A null bar means Startup has not run, so there are no widgets to refresh.
    if (!m_pBar)
        return;
    m_pBar->UpdateGradient(m_Gradient);
    m_pSwatch->RefreshFromSource(alsoPicker);
    const int selected = m_Gradient.GetCurrentlySelectedPeg();
    if (IsOrdinaryPeg(selected))
        ShowOrdinaryPegState(selected);
    else
        ShowEndPegState();
    UpdateValueSlider();
    update();
}

int CColourGradientCtrl::GetCurrentSelection() const
{
    return m_Gradient.GetCurrentlySelectedPeg();
}

void CColourGradientCtrl::SetCurrentDlgInstigator(const QObject* instigator)
{
    m_pDlgInstigator = instigator;
    if (m_pSwatch)
        m_pSwatch->SetCurrentDlgInstigator(instigator);
}

bool CColourGradientCtrl::OriginatedHere(const QObject* sender) const
{
    return sender && (sender == this || sender == m_pSwatch);
}

// Ordinary pegs are numbered from 0 to the count minus 1: with three pegs, 0 to 2 pass and 3
// fails. The start and end pegs have ids of their own and are not covered here, so this test also
// guards moving and deleting.
bool CColourGradientCtrl::IsOrdinaryPeg(int peg) const
{
    return peg >= 0 && peg < m_Gradient.GetPegCount();
}

// The selection is passed on unchecked, so GetPeg has to accept the start and end ids too.
unsigned long CColourGradientCtrl::SelectedPegColour() const
{
    return m_Gradient.GetPeg(m_Gradient.GetCurrentlySelectedPeg()).m_nColour;
}

void CColourGradientCtrl::ShowEndPegState()
{
    m_pDelete->HideButMaintainFootprint(true);
    WithdrawSync();
    m_pPegLocation->hide();
    m_pPlaceholder->show();
}

void CColourGradientCtrl::ShowOrdinaryPegState(int peg)
{
    m_pDelete->HideButMaintainFootprint(false);
    OfferSync();
    ShowPegPosition(peg);
    m_pPlaceholder->hide();
    m_pPegLocation->show();
}

// The handler's answer decides whether the button appears. The flag is set before the call so that
// a handler asking IsSyncAvailable sees the new state. With sync disabled nothing happens, and the
// button stays hidden as Startup left it.
void CColourGradientCtrl::OfferSync()
{
    if (m_bSyncDisabled)
        return;
    m_bSyncAvailable = true;
    EnableSync(m_rSyncHandler.SetSyncAvailable(*this, true));
}

void CColourGradientCtrl::WithdrawSync()
{
    m_bSyncAvailable = false;
    m_rSyncHandler.SetSyncAvailable(*this, false);
    m_pSync->HideButMaintainFootprint(true);
}

void CColourGradientCtrl::ShowPegPosition(int peg)
{
    m_pPegLocation->SetValue(m_Gradient.GetPeg(peg).m_fPosition);
}

// A value ramp's pegs are grey, with equal channels, so the red byte stands for all three. For
// 0xFF808080 it is 128, which puts the slider at about 0.502.
void CColourGradientCtrl::UpdateValueSlider()
{
    const unsigned long red = (SelectedPegColour() >> 16) & 0xFFu;
    m_pValueSlider->Initialise(0, static_cast<float>(red) / 255.0f);
}

void CColourGradientCtrl::OpenPicker()
{
    ShowColourPicker(this, nullptr);
}

// The bar has already moved the selection here, whereas slotPegClicked has to set it. The swatch
// is refreshed before the picker opens.
void CColourGradientCtrl::EndPegClicked()
{
    m_pSwatch->RefreshFromSource(true);
    ShowEndPegState();
    OpenPicker();
    UpdateValueSlider();
}

void CColourGradientCtrl::slotStartPegClicked()
{
    EndPegClicked();
}

void CColourGradientCtrl::slotEndPegClicked()
{
    EndPegClicked();
}

void CColourGradientCtrl::slotPegClicked(int nPegId)
{
    if (!IsOrdinaryPeg(nPegId))
        return;
    // The selection comes first because the swatch, the picker and the slider all read the colour
    // of the selected peg.
    m_pBar->UpdateCurrentSelection(nPegId);
    m_pSwatch->RefreshFromSource(true);
    ShowOrdinaryPegState(nPegId);
    OpenPicker();
    UpdateValueSlider();
}

void CColourGradientCtrl::slotDoubleClickedColourGradient(const QPoint& qClickPoint)
{
    if (m_Gradient.GetPegCount() >= CGradient::sm_nMaxPegCount) {
        qDebug("Gradient is full: no peg added");
        return;
    }
    // Both sides are converted before dividing, since integer division would give 0 almost
    // everywhere. A click at x = 79 on a bar 316 wide gives 0.25. The new peg takes the colour the
    // ramp already has at that point.
    const float position = static_cast<float>(qClickPoint.x()) / static_cast<float>(m_pBar->width());
    const int index = m_Gradient.AddPeg(CGradientColourBar::ColourAt(m_Gradient, position), position);
    // A negative index means that no peg was added, so nothing is selected or reported.
    if (index < 0)
        return;
    m_pBar->UpdateCurrentSelection(index);
    m_pSwatch->RefreshFromSource(true);
    ShowOrdinaryPegState(index);
    OpenPicker();
    emit itemGradientUpdated(*this, true);
    UpdateValueSlider();
    update();
}

void CColourGradientCtrl::slotDragPeg(int nPeg, const QPoint& qClickPoint)
{
    if (!IsOrdinaryPeg(nPeg))
        return;
    const float position = static_cast<float>(qClickPoint.x()) / static_cast<float>(m_pBar->width());
    // SetPeg returns the index the peg has after the move, which need not be nPeg, so the steps
    // below use the returned one.
    const int index = m_Gradient.SetPeg(nPeg, m_Gradient.GetPeg(nPeg).m_nColour, position);
    m_pBar->UpdateCurrentSelection(index);
    m_pSwatch->RefreshFromSource(false);
    // Setting the box can come back as an edit. The flag makes slotCurrentPegValueEditBoxModified
    // return at once, so a drag does not set the peg twice or report a final change midway.
    m_bUpdatingPosition = true;
    ShowPegPosition(index);
    m_bUpdatingPosition = false;
    emit itemGradientUpdated(*this, false);
    UpdateValueSlider();
    update();
}

// The drag has already stored the position, so the arguments are not needed; this only reports the
// result as final.
void CColourGradientCtrl::slotReleasePeg(int, const QPoint&)
{
    emit itemGradientUpdated(*this, true);
}

void CColourGradientCtrl::slotDeleteButtonPressed()
{
    const int selected = m_Gradient.GetCurrentlySelectedPeg();
    if (!IsOrdinaryPeg(selected))
        return;
    m_Gradient.RemovePeg(selected);
    // The old index is stale after the removal: deleting peg 2 of 0 to 2 leaves no peg 2, and
    // deleting peg 0 gives its number to another. Selecting the start peg avoids both.
    m_pBar->UpdateCurrentSelection(CGradient::sm_nStartPeg);
    m_pSwatch->RefreshFromSource(true);
    ShowEndPegState();
    emit itemGradientUpdated(*this, true);
    UpdateValueSlider();
    update();
}

// Takes a confirmed position from the box as one final change. Edits are ignored while an end peg
// is selected or a drag is filling the box.
void CColourGradientCtrl::slotCurrentPegValueEditBoxModified()
{
    const int selected = m_Gradient.GetCurrentlySelectedPeg();
    if (!IsOrdinaryPeg(selected) || m_bUpdatingPosition)
        return;
    const int index = m_Gradient.SetPeg(selected, m_Gradient.GetPeg(selected).m_nColour,
                                        m_pPegLocation->GetValue());
    m_pBar->UpdateCurrentSelection(index);
    m_pSwatch->RefreshFromSource(false);
    emit itemGradientUpdated(*this, true);
    UpdateValueSlider();
}

void CColourGradientCtrl::slotSyncButtonPressed()
{
    // Sends the position as the box displays it, not the one stored in the peg; toFloat gives 0
    // for text that is not a number.
    m_rSyncHandler.PerformSync(*this, m_pPegLocation->text().toFloat());
}

bool CColourGradientCtrl::IsSyncAvailable() const
{
    return m_bSyncAvailable;
}

// Changes only the button, not m_bSyncAvailable. The null check allows a call before Startup has
// made the button.
void CColourGradientCtrl::EnableSync(bool enable)
{
    if (m_pSync)
        m_pSync->HideButMaintainFootprint(!enable);
}

// Moves the selected peg to a position given from outside. It does not emit itemGradientUpdated
// itself, so the caller has to see that the owner stores the result.
void CColourGradientCtrl::SyncToValue(float position)
{
    const int selected = m_Gradient.GetCurrentlySelectedPeg();
    if (!IsOrdinaryPeg(selected))
        return;
    const int index = m_Gradient.SetPeg(selected, m_Gradient.GetPeg(selected).m_nColour, position);
    m_pBar->UpdateCurrentSelection(index);
    m_pSwatch->RefreshFromSource(true);
    ShowPegPosition(index);
    UpdateValueSlider();
    update();
}

int CColourGradientCtrl::GetCurrentNodeColourMode()
{
    return 1;
}

unsigned long CColourGradientCtrl::GetCurrentNodeSolidColour()
{
    return SelectedPegColour();
}

const CGradient& CColourGradientCtrl::GetCurrentNodeGradient()
{
    return m_Gradient;
}

unsigned long CColourGradientCtrl::GetLastUsedGradientPegColour()
{
    return SelectedPegColour();
}

// Writing through this reference refreshes no widget and emits no signal; call
// RefreshCurrentGradient afterwards.
CGradient& CColourGradientCtrl::AccessCurrentNodeGradient()
{
    return m_Gradient;
}

void CColourGradientCtrl::CurrentNodeSolidColourChange(unsigned long colour, bool final)
{
    const int selected = m_Gradient.GetCurrentlySelectedPeg();
    const bool endPeg = selected == CGradient::sm_nStartPeg || selected == CGradient::sm_nEndPeg;
    if (!endPeg && !IsOrdinaryPeg(selected))
        return;
    const CPeg peg = m_Gradient.GetPeg(selected);
    // Compares the low 24 bits only, so 0xFF102030 and 0x00102030 count as equal. A live repeat is
    // dropped, but a final change always passes: the live steps have already stored the same
    // colour, and the owner still needs the final report.
    if (!final && (peg.m_nColour & 0xFFFFFFu) == (colour & 0xFFFFFFu))
        return;
    m_Gradient.SetPeg(selected, colour, peg.m_fPosition);
    if (m_pBar) {
        m_pBar->update();
        // The picker may be the sender of this change, so it is not refreshed in return.
        m_pSwatch->RefreshFromSource(false);
    }
    emit itemGradientUpdated(*this, final);
}

void CColourGradientCtrl::CurrentNodeGradientColourChange(const CGradient&, bool) {}

// The source argument is ignored: the picker is always given this control, so that picked colours
// reach the selected peg. If both pickers are set, the colour picker wins.
void CColourGradientCtrl::ShowColourPicker(const QObject* opener, ICurrentNodeColourChange*)
{
    if (m_eSwatchStyle == SS_VALUE)
        return;
    if (m_pColourPicker)
        m_pColourPicker->ShowColourPicker(opener, this);
    else if (m_pLuminosityPicker)
        m_pLuminosityPicker->ShowLuminosityPicker(opener, this);
}

void CColourGradientCtrl::UpdateColourPicker(const QObject* opener, ICurrentNodeColourChange*)
{
    if (m_pColourPicker)
        m_pColourPicker->UpdateColourPicker(opener, this);
    else if (m_pLuminosityPicker)
        m_pLuminosityPicker->UpdateLuminosityPicker(opener, this);
}

void CColourGradientCtrl::HideColourPicker()
{
    if (m_pColourPicker)
        m_pColourPicker->HideColourPicker();
    else if (m_pLuminosityPicker)
        m_pLuminosityPicker->HideLuminosityPicker();
}

bool CColourGradientCtrl::IsColourPickerShown() const
{
    if (m_pColourPicker)
        return m_pColourPicker->IsColourPickerShown();
    return m_pLuminosityPicker && m_pLuminosityPicker->IsLuminosityPickerShown();
}

unsigned long CColourGradientCtrl::SliderGrey() const
{
    // The product is truncated and then held within 0 to 255. A slider at 0.5 gives 127, and the
    // multiplication copies that byte into all three channels: 0xFF7F7F7F.
    const int grey = std::min(static_cast<int>(m_pSliderRecord->m_fCurrentValue * 255.0f), 255);
    return 0xFF000000ul + static_cast<unsigned long>(std::max(grey, 0)) * 0x010101ul;
}

// Each slider movement is a live change; StopRefresh sends the same grey as the final one.
void CColourGradientCtrl::SliderPropertyChanged(ePropChangeOriginator, bool)
{
    CurrentNodeSolidColourChange(SliderGrey(), false);
}

void CColourGradientCtrl::SliderInitialiseUndo(eUndoType) {}

void CColourGradientCtrl::StartRefresh() {}

void CColourGradientCtrl::StopRefresh()
{
    CurrentNodeSolidColourChange(SliderGrey(), true);
}

void CColourGradientCtrl::UpdateSiblingControl(unsigned, int) {}

void CColourGradientCtrl::FocusLost() {}
