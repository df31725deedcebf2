#pragma once

#include "scene/lightnode/CLightNodeBaseUndoEntryDataBlock.h"
#include "scene/lightnode/CLightNodeSuperLightData.h"

// The saved state of a whole super light: the base part and its complete parameter block.
class CSuperLightLNUndoEntryDataBlock : public CLightNodeBaseUndoEntryDataBlock
{
public:
    CLightNodeSuperLightData m_SuperLightData;
};
