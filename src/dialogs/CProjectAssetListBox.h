#pragma once

#include "kit/CDynamicListBox.h"
#include "kit/IDynamicListHandler.h"
#include "kit/INodeHighlight.h"

// The list of the project assets dialog: its own highlight interface and list handler, which
// ignore everything; rows cannot be dragged.
class CProjectAssetListBox : public CDynamicListBox,
                             public INodeHighlight,
                             public IDynamicListHandler
{
    Q_OBJECT

public:
    CProjectAssetListBox(QWidget* parent, const QRect& rect);

    bool Startup();
    // The top row; the others follow through m_pBelow.
    CDynamicListBoxItem* TopItem() const { return m_pTopItem; }

    void StartHighlightNode(void* itemData) override;
    void StopHighlightNode(void* itemData) override;
    void HighlightSingleNode(void* itemData) override;
    void StopAllHighlighting() override;
    void MoveCurrentlySelectedItem(eDirection direction) override;
};
