/*
 * Writes the two blend weights as a tagged record and reads them back in the same order.
 */
#include "scene/shading/CBlendWeightData.h"

#include "core/TaggedText.h"
#include "scene/shading/RecordReading.h"

bool CBlendWeightData::SaveProjectToStream(std::string& text)
{
    WriteNodeStart(text, "BlendWeightData");
    WriteDataString("Src1Multiplier", m_fSrc1Multiplier, text);
    WriteDataString("Src2Multiplier", m_fSrc2Multiplier, text);
    WriteNodeStop(text, "BlendWeightData");
    return true;
}

bool CBlendWeightData::LoadProjectFromStream(const char** cursor, int, const std::string&)
{
    // The chain stops at the first failed read, so after false the second weight may not match the
    // first.
    return ReadToNode(cursor, "BlendWeightData")
        && ReadFiniteFloat(cursor, "Src1Multiplier", m_fSrc1Multiplier)
        && ReadFiniteFloat(cursor, "Src2Multiplier", m_fSrc2Multiplier);
}
