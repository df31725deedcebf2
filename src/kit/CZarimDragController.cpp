/*
 * Joins an optional number box to two signals that carry the controller's id: steps go out as a
 * relative change, edits in the box as its absolute value. The box's signals are connected in
 * Startup, so edits are not reported before that call.
 */
#include "kit/CZarimDragController.h"

#include "kit/CFloatingPointEditBox.h"

CZarimDragController::CZarimDragController(QWidget* parent, int nID,
                                           CFloatingPointEditBox* editBox)
    : QWidget(parent)
    , m_pEditBox(editBox)
    , m_nID(nID)
{
}

bool CZarimDragController::Startup()
{
    // Having no edit box is allowed and counts as success; value() then gives 0 and SetValue does
    // nothing.
    if (!m_pEditBox)
        return true;
    return connect(m_pEditBox, &CFloatingPointEditBox::itemEditBoxUpdated, this,
                   &CZarimDragController::slotEditBoxUpdated) &&
           connect(m_pEditBox, &CFloatingPointEditBox::itemEditBoxEditComplete, this,
                   &CZarimDragController::slotEditBoxEditComplete);
}

void CZarimDragController::SetValue(float fValue)
{
    if (m_pEditBox)
        m_pEditBox->SetValueWrapped(fValue);
}

float CZarimDragController::value() const
{
    return m_pEditBox ? m_pEditBox->GetValue() : 0.0f;
}

void CZarimDragController::slotStep(int nSteps)
{
    emit signalValueDeltaChange(m_nID, static_cast<float>(nSteps));
}

void CZarimDragController::slotEditBoxUpdated()
{
    emit signalValueSpecified(m_nID, value());
}

void CZarimDragController::slotEditBoxEditComplete()
{
    emit signalValueSpecified(m_nID, value());
}
