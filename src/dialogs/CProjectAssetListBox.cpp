/*
 * Passes itself to the base list as both of the handlers it wants, answers their callbacks with
 * empty bodies, and switches row dragging off.
 */
#include "dialogs/CProjectAssetListBox.h"

CProjectAssetListBox::CProjectAssetListBox(QWidget* parent, const QRect& rect)
    : CDynamicListBox(parent, rect, *this, *this)
{
    m_bAllowDrag = false;
}

bool CProjectAssetListBox::Startup()
{
    return true;
}

void CProjectAssetListBox::StartHighlightNode(void*) {}

void CProjectAssetListBox::StopHighlightNode(void*) {}

void CProjectAssetListBox::HighlightSingleNode(void*) {}

void CProjectAssetListBox::StopAllHighlighting() {}

void CProjectAssetListBox::MoveCurrentlySelectedItem(eDirection) {}
