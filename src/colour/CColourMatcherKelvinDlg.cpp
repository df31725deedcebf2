/*
 * Lets the user pick a colour by temperature, from a ribbon or from a list of presets. The ribbon
 * is given the controller and so can report to it directly, while a click on a list row comes
 * through slotListBoxEventRaised, which sends the colour and then moves the ribbon to the same
 * temperature. Startup builds and connects the widgets and has to succeed before the slots are
 * used.
 */
#include "colour/CColourMatcherKelvinDlg.h"

#include "colour/CKelvinCtrl.h"
#include "colour/CKelvinListBox.h"
#include "colour/CTemperaturePresetListBoxItem.h"
#include "colour/IColourMatcherController.h"
#include "kit/CButtonsClose.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/ZarimLook.h"

#include <algorithm>
#include <utility>

CColourMatcherKelvinDlg::CColourMatcherKelvinDlg(std::string windowName, QWidget* parent,
                                                 IZarimSettings& settings,
                                                 IColourMatcherController& controller)
    : CColourMatcherBaseDlg(std::move(windowName), MatcherWindowFlags(), parent, settings)
    , m_pRibbon(nullptr)
    , m_rController(controller)
    , m_pListBox(nullptr)
    , m_pClose(nullptr)
{
}

bool CColourMatcherKelvinDlg::Startup()
{
    auto* layout = new CZarimGridLayout(this);
    auto* buttonRow = new CZarimGridLayout(nullptr);
    // The list is built before the ribbon because its rows decide the common width. QRect corners
    // are inclusive, so 0 to 459 by 49 to 250 means 460 by 202 pixels.
    m_pListBox = new CKelvinListBox(this, QRect(QPoint(0, 49), QPoint(459, 250)));
    if (!m_pListBox->Startup())
        return false;
    // 460 wide, or as wide as the list needs to show every row whole in the font in use.
    const int width = std::max(460, m_pListBox->WholeRowsWidth());
    m_pRibbon = new CKelvinCtrl(this, QRect(QPoint(0, 0), QPoint(width - 1, 49)), m_rController);
    m_pClose = new CButtonsClose(this);
    if (!m_pRibbon->Startup())
        return false;
    m_pRibbon->setFixedSize(width, 50);
    m_pListBox->setFixedSize(width, 202);

    buttonRow->addWidget(m_pClose, 0, 0, Qt::AlignCenter);
    layout->addWidget(m_pRibbon, 0, 0);
    layout->addWidget(m_pListBox, 1, 0);
    layout->addWidget(new CZarimGridLayoutPadding(this, 10, 10), 2, 0);
    layout->addLayout(buttonRow, 3, 0);
    layout->addWidget(new CZarimGridLayoutPadding(this, 10, 10), 4, 0);
    // The dialog follows the layout's size hint and cannot be resized by the user, so the fixed
    // sizes above determine its width.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (!connect(m_pClose, &CButtonsClose::itemCloseButtonPressed, this,
                 &CColourMatcherKelvinDlg::slotDialogClosed) ||
        !connect(m_pListBox,
                 QOverload<int, int>::of(&CDynamicListBox::itemListBoxEventRaised), this,
                 &CColourMatcherKelvinDlg::slotListBoxEventRaised))
        return false;

    QPalette background = palette();
    background.setColor(QPalette::Window, ZarimLook::WindowBackground());
    setPalette(background);
    setAutoFillBackground(true);
    setWindowTitle(QStringLiteral("Kelvin Temperature Colors"));
    return true;
}

// Nothing to do: the presets and the ribbon do not depend on a colour set from outside.
void CColourMatcherKelvinDlg::Refresh()
{
}

void CColourMatcherKelvinDlg::slotDialogClosed()
{
    m_rController.CloseCurrentColourMatcher();
}

void CColourMatcherKelvinDlg::slotListBoxEventRaised(int nItemEvent, int)
{
    // A right click raises an event of its own: only a row's click picks.
    if (nItemEvent != static_cast<int>(CTemperaturePresetListBoxItem::scClickEvent))
        return;
    // The cast gives null when there is no current item or it is of another kind; such a click, or
    // one on a row without a white point, sends nothing.
    const auto* row = dynamic_cast<const CTemperaturePresetListBoxItem*>(m_pListBox->m_pCurrentItem);
    if (!row || !row->GetWhitePoint())
        return;
    const double kelvin = row->GetWhitePoint()->m_dTemperature;
    m_rController.ColourSelected(CKelvinCtrl::PackedColourFromTemperature(kelvin));
    m_pRibbon->SetColourTemperature(kelvin);
}
