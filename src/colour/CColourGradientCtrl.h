#pragma once

#include "interfaces/IColourPicker.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "interfaces/IGradientSyncSource.h"
#include "kit/ISliderSetHandler.h"
#include "scene/shading/CGradient.h"

#include <QWidget>

#include <memory>

class CButtonsDelete;
class CButtonsSync;
class CColourPickerSwatch;
class CFloatingPointEditBox;
class CGradientColourBar;
class CSliderSet;
class CWidgetStandin;
class CZarimNamedGuiItem;
class IGradientSyncHandler;
class ILuminosityPicker;
struct CSlider;

// The ramp editor: a gradient's peg bar with a swatch (colour ramps) or a value slider (value
// ramps) for the selected peg, its position field, Delete and Sync. It edits its own copy of the
// gradient and reports every change through itemGradientUpdated; the owner writes it back. As a
// colour source it offers the selected peg's colour to the pickers.
class CColourGradientCtrl : public QWidget,
                            public ICurrentNodeColourChange,
                            public IGradientSyncSource,
                            public IColourPicker,
                            public ISliderSetHandler
{
    Q_OBJECT

public:
    enum eSwatchStyle
    {
        SS_COLOUR = 0,
        SS_VALUE = 1,
    };

    // Either picker may be null; a value ramp never opens one.
    CColourGradientCtrl(QWidget* parent, const QPoint& pos, CGradient& gradient,
                        IColourPicker* colourPicker, ILuminosityPicker* luminosityPicker,
                        IGradientSyncHandler& syncHandler, bool syncDisabled, eSwatchStyle style);
    ~CColourGradientCtrl() override;

    CColourGradientCtrl(const CColourGradientCtrl&) = delete;
    CColourGradientCtrl& operator=(const CColourGradientCtrl&) = delete;

    // The caption labels the bar's row.
    bool Startup(const char* caption);
    // Copies the gradient with its selected peg and refreshes; emits nothing.
    void UpdateGradient(const CGradient& gradient, bool alsoPicker);
    void RefreshCurrentGradient(bool alsoPicker);
    int GetCurrentSelection() const;
    void SetCurrentDlgInstigator(const QObject* instigator);
    // Whether the sender is this control or its swatch.
    bool OriginatedHere(const QObject* sender) const;

    CGradientColourBar* GetBar() const { return m_pBar; }
    CButtonsDelete* GetDeleteButton() const { return m_pDelete; }
    CButtonsSync* GetSyncButton() const { return m_pSync; }
    CFloatingPointEditBox* GetPegLocationBox() const { return m_pPegLocation; }
    CWidgetStandin* GetPlaceholder() const { return m_pPlaceholder; }
    CColourPickerSwatch* GetSwatch() const { return m_pSwatch; }
    CSliderSet* GetValueSlider() const { return m_pValueSlider; }

    bool IsSyncAvailable() const override;
    void EnableSync(bool enable) override;
    void SyncToValue(float position) override;

    int GetCurrentNodeColourMode() override;
    unsigned long GetCurrentNodeSolidColour() override;
    const CGradient& GetCurrentNodeGradient() override;
    unsigned long GetLastUsedGradientPegColour() override;
    CGradient& AccessCurrentNodeGradient() override;
    void CurrentNodeSolidColourChange(unsigned long colour, bool final) override;
    void CurrentNodeGradientColourChange(const CGradient& gradient, bool final) override;

    void ShowColourPicker(const QObject* opener, ICurrentNodeColourChange* source) override;
    void UpdateColourPicker(const QObject* opener, ICurrentNodeColourChange* source) override;
    void HideColourPicker() override;
    bool IsColourPickerShown() const override;

    void SliderPropertyChanged(ePropChangeOriginator originator, bool refresh) override;
    void SliderInitialiseUndo(eUndoType type) override;
    void StartRefresh() override;
    void StopRefresh() override;
    void UpdateSiblingControl(unsigned id, int value) override;
    void FocusLost() override;

signals:
    void itemGradientUpdated(CColourGradientCtrl& rInstigator, bool bAddToUndoSystem);

public slots:
    void slotDeleteButtonPressed();
    void slotSyncButtonPressed();
    void slotStartPegClicked();
    void slotEndPegClicked();
    void slotPegClicked(int nPegId);
    void slotDragPeg(int nPeg, const QPoint& qClickPoint);
    void slotReleasePeg(int nPeg, const QPoint& qClickPoint);
    void slotDoubleClickedColourGradient(const QPoint& qClickPoint);
    void slotCurrentPegValueEditBoxModified();

private:
    bool BuildLayout(const char* caption);
    bool Connect();
    bool IsOrdinaryPeg(int peg) const;
    unsigned long SelectedPegColour() const;
    // The peg widgets for the selected peg: the start/end state or the ordinary-peg state.
    void ShowEndPegState();
    void ShowOrdinaryPegState(int peg);
    void OfferSync();
    void WithdrawSync();
    void ShowPegPosition(int peg);
    void UpdateValueSlider();
    void OpenPicker();
    // The bar has selected the start or the end peg.
    void EndPegClicked();
    // The slider's value as the grey it gives the selected peg.
    unsigned long SliderGrey() const;

    CButtonsDelete* m_pDelete;
    CFloatingPointEditBox* m_pPegLocation;
    CWidgetStandin* m_pPlaceholder;
    CButtonsSync* m_pSync;
    CColourPickerSwatch* m_pSwatch;
    std::unique_ptr<CZarimNamedGuiItem> m_pColourRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pBarRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pLocationRow;
    CSliderSet* m_pValueSlider;
    std::unique_ptr<CSlider> m_pSliderRecord;
    CGradientColourBar* m_pBar;
    CGradient m_Gradient;
    bool m_bSyncAvailable;
    IColourPicker* m_pColourPicker;
    ILuminosityPicker* m_pLuminosityPicker;
    IGradientSyncHandler& m_rSyncHandler;
    bool m_bSyncDisabled;
    const QObject* m_pDlgInstigator;
    bool m_bUpdatingPosition;
    eSwatchStyle m_eSwatchStyle;
};
