#pragma once

#include "kit/ISliderSetHandler.h"

#include <QObject>

struct CSlider;

// Turns the callbacks of one slider row into signals, for owners that prefer signals.
class CSliderHandler : public QObject, public ISliderSetHandler
{
    Q_OBJECT

public:
    // The row is not copied.
    explicit CSliderHandler(CSlider& slider);

    void SliderPropertyChanged(ePropChangeOriginator originator, bool flag) override;
    void SliderInitialiseUndo(eUndoType type) override;
    void StartRefresh() override;
    void StopRefresh() override;
    void UpdateSiblingControl(unsigned id, int value) override;
    void FocusLost() override;

signals:
    void itemSliderMoved(float fValue);
    void itemSliderMoveComplete();

private:
    CSlider* m_pSlider;
};
