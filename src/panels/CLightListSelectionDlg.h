#pragma once

#include "kit/CZarimDlg.h"

#include <QPoint>

#include <string>
#include <vector>

class CLightListSelectionBox;
class CLightNodeBase;
class INodeHighlight;
class IProjectNodeAccessor;
class QGridLayout;

// "Light Selection": asks which of several lights under a light-paint click is meant. A double
// click on a row or Select ends the run with 1 and the row's node as the chosen node; Cancel,
// closing the window or Select without a row end it with 0.
class CLightListSelectionDlg : public CZarimDlg
{
    Q_OBJECT

public:
    CLightListSelectionDlg(std::string windowName, QWidget* parent, IZarimSettings& settings,
                           INodeHighlight& highlight, IProjectNodeAccessor& accessor,
                           std::vector<CLightNodeBase*> candidates);

    bool Startup();
    // Shows these candidates instead (the first in the top row).
    void UpdateList(const std::vector<CLightNodeBase*>& candidates);
    // The node of the last choice; null before any.
    CLightNodeBase* GetChosenNode() const { return m_pChosenNode; }
    CLightListSelectionBox* GetListBox() const { return m_pListBox; }

public slots:
    void slotListBoxEventRaised(int nItemEvent, int nParameters, QPoint& rPoint);
    void slotCancelButtonPressed();
    void slotSelectButtonPressed();

private:
    QGridLayout* m_pLayout;
    CLightListSelectionBox* m_pListBox;
    IProjectNodeAccessor& m_rAccessor;
    INodeHighlight& m_rHighlight;
    std::vector<CLightNodeBase*> m_vecCandidates;
    CLightNodeBase* m_pChosenNode;
};
