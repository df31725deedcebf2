#pragma once

#include <QDoubleSpinBox>

// The numeric field: a 70 x 20 spin box that reports every user change and, separately, the
// end of an edit (Return or Enter, or leaving the field after a change). Programmatic sets run
// under a suppression flag and raise no signal.
class CFloatingPointEditBox : public QDoubleSpinBox
{
    Q_OBJECT

    friend class CFloatingEditBoxSupressionLocker;

public:
    // toolTip is not copied and must outlive the box.
    CFloatingPointEditBox(QWidget* parent, const QPoint& position, float min, float max,
                          int decimals, float step, const char* toolTip, bool wrap);
    CFloatingPointEditBox(float min, float max, int decimals, float step, const char* toolTip);

signals:
    void itemEditBoxUpdated();
    void itemEditBoxEditComplete();

public slots:
    void slotValueChanges(double dblValue);
    virtual bool Startup(float fInitialValue);
    void SetLimits(float fMin, float fMax);
    float GetValue();
    void SetValue(float fValue);
    void SetValueClamped(float fValue);
    void SetValueWrapped(float fValue);
    void StepUp();
    void StepDown();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Configure(float min, float max, int decimals, float step, bool wrap);
    void SetValueSuppressed(double value);

    bool m_bSuppressed;
    bool m_bEditCompleteSent;
    double m_dLastValue;
    const char* m_pszToolTip;
};

// Ends a numeric box's suppression when it goes out of scope.
class CFloatingEditBoxSupressionLocker
{
public:
    explicit CFloatingEditBoxSupressionLocker(CFloatingPointEditBox* box);
    virtual ~CFloatingEditBoxSupressionLocker();

    CFloatingEditBoxSupressionLocker(const CFloatingEditBoxSupressionLocker&) = delete;
    CFloatingEditBoxSupressionLocker& operator=(const CFloatingEditBoxSupressionLocker&) = delete;

private:
    CFloatingPointEditBox* m_pBox;
};
