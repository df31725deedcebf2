#pragma once

#include "colour/CExistingLightListBoxItem.h"

class CLightNodeBase;

// A candidate row of the light selection dialog: the node's name, the node as item data.
class CLightListSelectionBoxItem : public CExistingLightListBoxItem
{
public:
    CLightListSelectionBoxItem(IProjectNodeAccessor& accessor, int nodeId, CLightNodeBase* node)
        : CExistingLightListBoxItem(accessor, nodeId)
    {
        m_pItemData = node;
    }

    CLightNodeBase* GetNode() const { return static_cast<CLightNodeBase*>(m_pItemData); }
};
