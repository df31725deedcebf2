#pragma once

#include "kit/CDynamicListBox.h"
#include "kit/IDynamicListHandler.h"
#include "kit/INodeHighlight.h"

// The list of the CIE standard illuminants, from "Illuminant A" at the top to "Illuminant F12"
// at the bottom. Rows are neither dragged nor shown selected.
class CKelvinListBox : public CDynamicListBox, public INodeHighlight, public IDynamicListHandler
{
    Q_OBJECT

public:
    // The rectangle is left, top, right and bottom, inclusive.
    CKelvinListBox(QWidget* parent, const QRect& rect);

    bool Startup();
    // The width at which every row, filled by Startup, shows its whole text beside the scroll
    // column.
    int WholeRowsWidth() const;

    void StartHighlightNode(void* itemData) override;
    void StopHighlightNode(void* itemData) override;
    void HighlightSingleNode(void* itemData) override;
    void StopAllHighlighting() override;
    void MoveCurrentlySelectedItem(eDirection direction) override;
};
