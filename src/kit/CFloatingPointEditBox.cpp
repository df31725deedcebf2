/*
 * Turns spin box value changes into two signals, one for each unsuppressed change and one for the
 * end of an edit. A user change reaches slotValueChanges, which can mark an edit as open; Return
 * or Enter reports completion at any time, loss of focus only while an edit is open. Programmatic
 * sets raise m_bSuppressed around setValue, whose valueChanged arrives synchronously, so the slot
 * returns at once. StepUp and StepDown also set under suppression but emit the update signal
 * themselves.
 */
#include "kit/CFloatingPointEditBox.h"

#include "kit/ZarimText.h"

#include <QKeyEvent>

// m_bEditCompleteSent starts true so that leaving an untouched field reports nothing.
CFloatingPointEditBox::CFloatingPointEditBox(QWidget* parent, const QPoint& position, float min,
                                             float max, int decimals, float step,
                                             const char* toolTip, bool wrap)
    : QDoubleSpinBox(parent)
    , m_bSuppressed(false)
    , m_bEditCompleteSent(true)
    , m_dLastValue(0.0)
    , m_pszToolTip(toolTip)
{
    move(position);
    Configure(min, max, decimals, step, wrap);
}

CFloatingPointEditBox::CFloatingPointEditBox(float min, float max, int decimals, float step,
                                             const char* toolTip)
    : QDoubleSpinBox(nullptr)
    , m_bSuppressed(false)
    , m_bEditCompleteSent(true)
    , m_dLastValue(0.0)
    , m_pszToolTip(toolTip)
{
    Configure(min, max, decimals, step, false);
}

void CFloatingPointEditBox::Configure(float min, float max, int decimals, float step, bool wrap)
{
    setFixedSize(70, 20);
    // Decimals go first because setRange rounds its bounds to them: with Qt's default of two, a
    // minimum of 0.001 would become 0.
    setDecimals(decimals);
    setRange(min, max);
    setWrapping(wrap);
    setSingleStep(step);
    setToolTip(ZarimText(m_pszToolTip));
    // Connected last, so a value moved into the new range above does not reach the slot.
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &CFloatingPointEditBox::slotValueChanges);
}

void CFloatingPointEditBox::SetValueSuppressed(double value)
{
    m_bSuppressed = true;
    // The locker only clears the flag, so the line above has to set it.
    CFloatingEditBoxSupressionLocker locker(this);
    setValue(value);
}

void CFloatingPointEditBox::slotValueChanges(double dblValue)
{
    if (m_bSuppressed)
        return;
    if (dblValue != m_dLastValue)
        m_bEditCompleteSent = false;
    emit itemEditBoxUpdated();
    m_dLastValue = dblValue;
}

bool CFloatingPointEditBox::Startup(float fInitialValue)
{
    if (!m_bSuppressed)
        SetValueSuppressed(fInitialValue);
    return true;
}

void CFloatingPointEditBox::SetLimits(float fMin, float fMax)
{
    setRange(fMin, fMax);
}

float CFloatingPointEditBox::GetValue()
{
    return static_cast<float>(value());
}

void CFloatingPointEditBox::SetValue(float fValue)
{
    // A call made while another set is running is dropped, which keeps receivers of valueChanged
    // from recursing.
    if (!m_bSuppressed)
        SetValueSuppressed(fValue);
}

void CFloatingPointEditBox::SetValueClamped(float fValue)
{
    const float fMin = static_cast<float>(minimum());
    const float fMax = static_cast<float>(maximum());
    if (fValue < fMin)
        fValue = fMin;
    if (fValue > fMax)
        fValue = fMax;
    SetValue(fValue);
}

void CFloatingPointEditBox::SetValueWrapped(float fValue)
{
    const float fMin = static_cast<float>(minimum());
    const float fMax = static_cast<float>(maximum());
    // Shifts by one span only: in 0 to 360, 370 becomes 10 and -10 becomes 350.
    if (fValue > fMax)
        fValue = fMin + fValue - fMax;
    else if (fValue < fMin)
        fValue = fMax + fValue - fMin;
    SetValue(fValue);
}

void CFloatingPointEditBox::StepUp()
{
    if (!m_bSuppressed)
        SetValueSuppressed(static_cast<float>(value()) + static_cast<float>(singleStep()));
    emit itemEditBoxUpdated();
}

void CFloatingPointEditBox::StepDown()
{
    if (!m_bSuppressed)
        SetValueSuppressed(static_cast<float>(value()) - static_cast<float>(singleStep()));
    emit itemEditBoxUpdated();
}

void CFloatingPointEditBox::mouseMoveEvent(QMouseEvent*)
{
}

void CFloatingPointEditBox::keyPressEvent(QKeyEvent* event)
{
    if (!m_bSuppressed && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        m_bEditCompleteSent = true;
        emit itemEditBoxEditComplete();
    }
    QDoubleSpinBox::keyPressEvent(event);
}

void CFloatingPointEditBox::focusOutEvent(QFocusEvent* event)
{
    if (!m_bEditCompleteSent) {
        // Set before the signal, so that a focus loss caused by a receiver does not report the
        // edit twice.
        m_bEditCompleteSent = true;
        emit itemEditBoxEditComplete();
    }
    QDoubleSpinBox::focusOutEvent(event);
}

CFloatingEditBoxSupressionLocker::CFloatingEditBoxSupressionLocker(CFloatingPointEditBox* box)
    : m_pBox(box)
{
}

CFloatingEditBoxSupressionLocker::~CFloatingEditBoxSupressionLocker()
{
    m_pBox->m_bSuppressed = false;
}
