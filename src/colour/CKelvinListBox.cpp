/*
 * Fills a list with one row for each entry of the white-point table and works out how wide the
 * list has to be to show them unshortened. The list serves as its own highlight and list handler,
 * and those callbacks do nothing.
 */
#include "colour/CKelvinListBox.h"

#include "colour/CKelvinCtrl.h"
#include "colour/CTemperaturePresetListBoxItem.h"

#include <algorithm>

CKelvinListBox::CKelvinListBox(QWidget* parent, const QRect& rect)
    : CDynamicListBox(parent, rect, *this, *this)
{
    m_bAllowDrag = false;
}

bool CKelvinListBox::Startup()
{
    int count = 0;
    const CWhitePoint* table = CKelvinCtrl::GetWhitePoints(count);
    // Walks the table backwards, so that its first entry is added last and ends up at the top.
    for (int i = count - 1; i >= 0; --i) {
        if (!AddItem(new CTemperaturePresetListBoxItem(&table[i]), false, nullptr))
            return false;
    }
    m_bShowSelection = false;
    return true;
}

int CKelvinListBox::WholeRowsWidth() const
{
    int widest = 0;
    for (const CDynamicListBoxItem* row = m_pTopItem; row; row = row->m_pBelow) {
        // The cast relies on Startup adding rows of this type only.
        const auto* preset = static_cast<const CTemperaturePresetListBoxItem*>(row);
        widest = std::max(widest, CTemperaturePresetListBoxItem::WholeRowWidth(
                                      *preset->GetWhitePoint()));
    }
    // Rows are painted 2 pixels in from either side of their width.
    return m_pTopItem ? widest + 4 + width() - m_pTopItem->m_nWidth : width();
}

void CKelvinListBox::StartHighlightNode(void*)
{
}

void CKelvinListBox::StopHighlightNode(void*)
{
}

void CKelvinListBox::HighlightSingleNode(void*)
{
}

void CKelvinListBox::StopAllHighlighting()
{
}

void CKelvinListBox::MoveCurrentlySelectedItem(eDirection)
{
}
