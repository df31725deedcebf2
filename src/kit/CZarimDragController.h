#pragma once

#include <QWidget>

class CFloatingPointEditBox;

// Pairs a numeric edit box with an id: reports typed values and drag steps under that id.
class CZarimDragController : public QWidget
{
    Q_OBJECT

public:
    // editBox may be null; it is not owned.
    CZarimDragController(QWidget* parent, int nID, CFloatingPointEditBox* editBox);

    // Connects the edit box's signals; false when a connection fails.
    bool Startup();

    virtual void SetValue(float fValue);
    virtual float value() const;

signals:
    void signalValueSpecified(int nID, float fValue);
    void signalValueDeltaChange(int nID, float fSteps);

public slots:
    void slotStep(int nSteps);
    void slotEditBoxUpdated();
    void slotEditBoxEditComplete();

private:
    CFloatingPointEditBox* m_pEditBox;
    int m_nID;
};
