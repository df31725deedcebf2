#pragma once

#include "kit/CSlider.h"
#include "kit/ISliderSetHandler.h"

#include <QWidget>

class CSliderSet;

// A one-row slider without an edit box that reports its value as a whole number on every
// press, drag step and release of the handle.
class CExposureSlider : public QWidget, public ISliderSetHandler
{
    Q_OBJECT

public:
    CExposureSlider(QWidget* parent, const QPoint& position);

    // Copies the row record and places the handle at the value.
    virtual bool Startup(int value, CSlider& slider);

    void SliderPropertyChanged(ePropChangeOriginator originator, bool flag) override;
    void SliderInitialiseUndo(eUndoType type) override;
    void StartRefresh() override;
    void StopRefresh() override;
    void UpdateSiblingControl(unsigned id, int value) override;
    void FocusLost() override;

    CSliderSet* GetSliderSet() const { return m_pSliderSet; }
    // The reported value the handle stands at.
    int GetValue() const;

signals:
    void itemExposureUpdated(int nExposure);

protected:
    // The row value of a reported value and back; the same number here.
    virtual float RowValue(int value) const;
    virtual int ReportedValue(float rowValue) const;

    CSlider m_cSlider;
    CSliderSet* m_pSliderSet;
};
