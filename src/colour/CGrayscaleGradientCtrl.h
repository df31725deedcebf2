#pragma once

#include "interfaces/ICurrentNodeColourChange.h"

#include <QWidget>

class CButtonsDelete;
class CFloatingPointEditBox;
class CGradient;
class CGradientColourBar;

// The grey peg bar of the custom falloff editor: the gradient's peg bar with a Delete button and
// a position box for the selected ordinary peg. It edits the gradient it is given in place and
// reports each change; as a colour source it offers the selected peg's colour to a grey-value
// bar.
class CGrayscaleGradientCtrl : public QWidget, public ICurrentNodeColourChange
{
    Q_OBJECT

public:
    // The gradient is not owned and must outlive the control (or be replaced by UpdateGradient).
    CGrayscaleGradientCtrl(QWidget* parent, const QRect& rect, CGradient& gradient);

    bool Startup();
    void UpdateGradient(CGradient& gradient);
    // Follows the gradient's selected peg: Delete and the box only for an ordinary peg.
    void RefreshCurrentGradient();
    void ForcePegSelection(int peg);

    CGradientColourBar* GetBar() const { return m_pBar; }
    CButtonsDelete* GetDeleteButton() const { return m_pDelete; }
    CFloatingPointEditBox* GetPegValueBox() const { return m_pPegValue; }

    int GetCurrentNodeColourMode() override;
    unsigned long GetCurrentNodeSolidColour() override;
    const CGradient& GetCurrentNodeGradient() override;
    unsigned long GetLastUsedGradientPegColour() override;
    CGradient& AccessCurrentNodeGradient() override;
    void CurrentNodeSolidColourChange(unsigned long colour, bool addToUndo) override;
    void CurrentNodeGradientColourChange(const CGradient& gradient, bool addToUndo) override;

signals:
    void itemGradientUpdated(bool bAddToUndoSystem);
    void itemPegClicked(int nPegID);

public slots:
    void slotDeleteButtonPressed();
    void slotStartPegClicked();
    void slotEndPegClicked();
    void slotPegClicked(int nPegId);
    void slotReleasePeg(int nPeg, const QPoint& qClickPoint);
    void slotDragPeg(int nPeg, const QPoint& qClickPoint);
    void slotDoubleClickedColourGradient(const QPoint& qClickPoint);
    void slotCurrentPegValueEditBoxModified();

private:
    bool IsOrdinaryPeg(int peg) const;
    float PositionFromPoint(const QPoint& point) const;
    void ShowPegWidgets(bool show);
    void ShowPegPosition(int peg);
    void MovePeg(int peg, const QPoint& point, bool addToUndo);

    CGradient* m_pGradient;
    CButtonsDelete* m_pDelete;
    CFloatingPointEditBox* m_pPegValue;
    CGradientColourBar* m_pBar;
};
