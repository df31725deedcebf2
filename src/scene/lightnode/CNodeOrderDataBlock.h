#pragma once

#include "scene/lightnode/CBaseUndoEntryDataBlock.h"

// The saved state of a node-order step: a position in the node list.
class CNodeOrderDataBlock : public CBaseUndoEntryDataBlock
{
public:
    int m_nPosition = 0;
};
