/*
 * Passes two callbacks on as signals, a change with the row's current value and StopRefresh as the
 * end of a move, and drops the other four.
 */
#include "kit/CSliderHandler.h"

#include "kit/CSlider.h"

CSliderHandler::CSliderHandler(CSlider& slider)
    : QObject(nullptr)
    , m_pSlider(&slider)
{
}

void CSliderHandler::SliderPropertyChanged(ePropChangeOriginator, bool)
{
    emit itemSliderMoved(m_pSlider->m_fCurrentValue);
}

void CSliderHandler::SliderInitialiseUndo(eUndoType)
{
}

void CSliderHandler::StartRefresh()
{
}

void CSliderHandler::StopRefresh()
{
    emit itemSliderMoveComplete();
}

void CSliderHandler::UpdateSiblingControl(unsigned, int)
{
}

void CSliderHandler::FocusLost()
{
}
