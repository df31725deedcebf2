#pragma once

#include "scene/CLightNodeBaseUndoEntryDataBlock.h"
#include "scene/CLightNodeSuperLightData.h"

// The saved state of a whole super light: the base part and its complete parameter block.
class CSuperLightLNUndoEntryDataBlock : public CLightNodeBaseUndoEntryDataBlock
{
public:
    CLightNodeSuperLightData m_SuperLightData;
};
