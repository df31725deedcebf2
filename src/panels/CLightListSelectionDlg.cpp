/*
 * Lets the user pick one light from a list of candidates. The dialog ends with result 1 and the
 * node in m_pChosenNode, or with result 0 when it is cancelled or no row is current. Startup
 * builds the list and buttons and must come before showing it; the candidates can be replaced
 * before or after that.
 */
#include "panels/CLightListSelectionDlg.h"

#include "kit/CButtonsCancel.h"
#include "kit/CButtonsSelect.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/INodeHighlight.h"
#include "kit/ZarimLook.h"
#include "panels/CLightListSelectionBox.h"

#include <utility>

namespace {

// The message a single click on a row raises; it only makes the row current.
constexpr int kSingleClickMsg = -1;

// Makes a fresh 10 by 10 gap on each call, since a widget can sit in only one layout cell.
QWidget* Pad()
{
    return new CZarimGridLayoutPadding(nullptr, 10, 10);
}

} // namespace

CLightListSelectionDlg::CLightListSelectionDlg(std::string windowName, QWidget* parent,
                                               IZarimSettings& settings,
                                               INodeHighlight& highlight,
                                               IProjectNodeAccessor& accessor,
                                               std::vector<CLightNodeBase*> candidates)
    : CZarimDlg(parent,
                Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowCloseButtonHint,
                windowName + "_LLSD", settings)
    , m_pLayout(nullptr)
    , m_pListBox(nullptr)
    , m_rAccessor(accessor)
    , m_rHighlight(highlight)
    , m_vecCandidates(std::move(candidates))
    , m_pChosenNode(nullptr)
{
}

bool CLightListSelectionDlg::Startup()
{
    if (m_pLayout)
        return true;
    m_pLayout = new CZarimGridLayout(this);
    // QRect counts both corner points as inside, so this is 219 - 10 + 1 = 210 wide and 211 - 10 +
    // 1 = 202 high, the same size that is fixed below.
    m_pListBox = new CLightListSelectionBox(nullptr, QRect(QPoint(10, 10), QPoint(219, 211)),
                                            m_rHighlight, m_rAccessor, m_vecCandidates);
    m_pListBox->setFixedSize(210, 202);
    if (!m_pListBox->Startup())
        return false;

    auto* listRow = new CZarimGridLayout(nullptr);
    listRow->addWidget(Pad(), 0, 0);
    listRow->addWidget(m_pListBox, 0, 1);
    listRow->addWidget(Pad(), 0, 2);

    auto* cancel = new CButtonsCancel();
    auto* select = new CButtonsSelect();
    auto* buttonRow = new CZarimGridLayout(nullptr);
    buttonRow->addWidget(Pad(), 0, 0);
    buttonRow->addWidget(new CZarimGridLayoutSpacer(nullptr, 0, true), 0, 1);
    buttonRow->addWidget(cancel, 0, 2);
    buttonRow->addWidget(Pad(), 0, 3);
    buttonRow->addWidget(select, 0, 4);
    buttonRow->addWidget(new CZarimGridLayoutSpacer(nullptr, 0, true), 0, 5);
    buttonRow->addWidget(Pad(), 0, 6);

    m_pLayout->addWidget(Pad(), 0, 0);
    m_pLayout->addLayout(listRow, 1, 0);
    m_pLayout->addWidget(Pad(), 2, 0);
    m_pLayout->addLayout(buttonRow, 3, 0);
    m_pLayout->addWidget(Pad(), 4, 0);

    // The chain stops at the first connection that fails, and Startup then returns false.
    // QOverload picks the signal version with these three parameters.
    const bool connected =
        connect(cancel, &CButtonsCancel::itemCancelButtonPressed, this,
                &CLightListSelectionDlg::slotCancelButtonPressed) &&
        connect(select, &CButtonsSelect::itemSelectButtonPressed, this,
                &CLightListSelectionDlg::slotSelectButtonPressed) &&
        connect(m_pListBox,
                QOverload<int, int, QPoint&>::of(&CDynamicListBox::itemListBoxEventRaised), this,
                &CLightListSelectionDlg::slotListBoxEventRaised);
    if (!connected)
        return false;

    QPalette background = palette();
    background.setBrush(QPalette::All, QPalette::Window,
                        QBrush(ZarimLook::WindowBackground(), Qt::SolidPattern));
    setPalette(background);
    setAutoFillBackground(true);
    setWindowTitle(QStringLiteral("Light Selection"));
    // Qt now holds the dialog at the size its layout asks for, so the user cannot resize it.
    m_pLayout->setSizeConstraint(QLayout::SetFixedSize);
    return true;
}

void CLightListSelectionDlg::UpdateList(const std::vector<CLightNodeBase*>& candidates)
{
    // Before Startup the candidates are only stored, and Startup hands them to the list box when
    // it creates it.
    m_vecCandidates = candidates;
    if (m_pListBox)
        m_pListBox->UpdateList(m_vecCandidates);
}

// Any message other than the single click counts as a choice and ends the dialog just as the
// Select button does. The other two arguments are not used.
void CLightListSelectionDlg::slotListBoxEventRaised(int nItemEvent, int, QPoint&)
{
    if (nItemEvent == kSingleClickMsg)
        return;
    slotSelectButtonPressed();
}

void CLightListSelectionDlg::slotCancelButtonPressed()
{
    // The chosen node is left untouched, so it stays null if nothing was selected earlier.
    done(0);
}

void CLightListSelectionDlg::slotSelectButtonPressed()
{
    CLightNodeBase* node = m_pListBox ? m_pListBox->GetCurrentItemNode() : nullptr;
    // With no current row, Select ends the dialog with the same result as Cancel.
    if (!node) {
        done(0);
        return;
    }
    // The node is stored and its highlight stopped before done, so both are settled by the time
    // the dialog reports its result.
    m_pChosenNode = node;
    m_rHighlight.StopHighlightNode(node);
    done(1);
}
