#include "colour/CKelvinListBox.h"

#include "colour/CKelvinCtrl.h"
#include "colour/CTemperaturePresetListBoxItem.h"

CKelvinListBox::CKelvinListBox(QWidget* parent, const QRect& rect)
    : CDynamicListBox(parent, rect, *this, *this)
{
    m_bAllowDrag = false;
}

bool CKelvinListBox::Startup()
{
    int count = 0;
    const CWhitePoint* table = CKelvinCtrl::GetWhitePoints(count);
    for (int i = count - 1; i >= 0; --i) {
        if (!AddItem(new CTemperaturePresetListBoxItem(&table[i]), false, nullptr))
            return false;
    }
    m_bShowSelection = false;
    return true;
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
