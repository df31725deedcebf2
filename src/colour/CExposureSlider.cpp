/*
 * Hosts a one-row CSliderSet and acts as its handler. The set works on m_cSlider, and each
 * property change is answered by reading that record back and emitting it as a whole number.
 * Startup must run before the slider can be used; the remaining handler calls need no action here.
 */
#include "colour/CExposureSlider.h"

#include "kit/CSliderSet.h"
#include "kit/CZarimGridLayout.h"

CExposureSlider::CExposureSlider(QWidget* parent, const QPoint& position)
    : QWidget(parent)
    , m_cSlider()
    , m_pSliderSet(nullptr)
{
    move(position);
}

bool CExposureSlider::Startup(int value, CSlider& slider)
{
    // The set receives the address of this member, so the caller's record is copied in first and
    // is not needed afterwards.
    m_cSlider = slider;
    m_pSliderSet = new CSliderSet(this, QPoint(0, 0), &m_cSlider, 1, false, QColor(30, 30, 30),
                                  *this, false);
    new CZarimGridLayout(this, m_pSliderSet);
    m_pSliderSet->Initialise(0, RowValue(value));
    m_pSliderSet->SetActive(true);
    resize(m_pSliderSet->sizeHint().expandedTo(m_pSliderSet->minimumSize()));
    return true;
}

float CExposureSlider::RowValue(int value) const
{
    return static_cast<float>(value);
}

int CExposureSlider::ReportedValue(float rowValue) const
{
    // The cast drops the fraction towards zero: 2.9 reports 2. An override has to undo what
    // RowValue does.
    return static_cast<int>(rowValue);
}

int CExposureSlider::GetValue() const
{
    return ReportedValue(m_cSlider.GetCurrentValue());
}

void CExposureSlider::SliderPropertyChanged(ePropChangeOriginator, bool)
{
    emit itemExposureUpdated(GetValue());
}

void CExposureSlider::SliderInitialiseUndo(eUndoType)
{
}

void CExposureSlider::StartRefresh()
{
}

void CExposureSlider::StopRefresh()
{
}

void CExposureSlider::UpdateSiblingControl(unsigned, int)
{
}

void CExposureSlider::FocusLost()
{
}
