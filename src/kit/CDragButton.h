#pragma once

#include "kit/CZarimCursorControl.h"

#include <QPushButton>

// A button that is dragged sideways instead of clicked: every N pixels of horizontal travel with
// a mouse button held emit one step (Shift finer, Control coarser), a double click asks for a
// reset and the release reports that the changes are complete.
class CDragButton : public QPushButton
{
    Q_OBJECT

public:
    CDragButton(const QPixmap& icon, QWidget* parent);
    CDragButton(const char* text, QWidget* parent);
    CDragButton();

    bool Startup(float pixelsPerStep, bool invert);
    // Steps with the sign the button reports them.
    int CalcMappedValues(int steps) const;

    // The drag cursor shown over the button.
    static const CZarimCursor<int> sm_cCursor;

signals:
    void signalReset();
    void signalStep(int nSteps);
    void signalChangesComplete();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_bDragging;
    float m_fLastX;
    float m_fPixelsPerStep;
    bool m_bInvertSteps;
    CZarimCursorControl<int> m_cCursorControl;
};
