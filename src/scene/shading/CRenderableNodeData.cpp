/*
 * Writes the light's settings as named values and reads them back in the same order. The two
 * multipliers are required, while the area-light settings may be absent, so older records still
 * load.
 */
#include "scene/shading/CRenderableNodeData.h"

#include "scene/shading/RecordReading.h"

namespace {
// First record version that carries the area-light keys.
const int kAreaLightKeysVersion = 25;
}

bool CRenderableNodeData::SaveProjectToStream(std::string& text)
{
    WriteNodeStart(text, "RenderableNodeData");
    WriteDataString("ValueMultiplier", m_fValueMultiplier, text);
    WriteDataString("AlphaMultiplier", m_fAlphaMultiplier, text);
    WriteDataString("rendertocard", m_bRenderToCard, text);
    WriteDataString("arealightfalloff", static_cast<unsigned int>(m_eAreaLightFalloff), text);
    WriteDataString("arealightvisibletocamera", m_bAreaLightVisibleToCamera, text);
    WriteNodeStop(text, "RenderableNodeData");
    return true;
}

bool CRenderableNodeData::LoadProjectFromStream(const char** cursor, int version,
                                                const std::string&)
{
    if (!ReadToNode(cursor, "RenderableNodeData"))
        return false;
    if (!ReadFiniteFloat(cursor, "ValueMultiplier", m_fValueMultiplier)
        || !ReadFiniteFloat(cursor, "AlphaMultiplier", m_fAlphaMultiplier))
        return false;
    // Set before the version test, so an object loaded a second time does not keep settings from
    // its previous record. A version 24 record ends up with exactly these values.
    m_bRenderToCard = false;
    m_eAreaLightFalloff = 1;
    m_bAreaLightVisibleToCamera = true;
    if (version >= kAreaLightKeysVersion) {
        // Bounds the optional reads to this record: a key absent here must not be picked up from a
        // later one.
        const char* end = FindRecordEnd(cursor, "RenderableNodeData");
        unsigned int falloff = m_eAreaLightFalloff;
        ReadDataStringBefore(cursor, "rendertocard", m_bRenderToCard, end);
        if (ReadDataStringBefore(cursor, "arealightfalloff", falloff, end))
            m_eAreaLightFalloff = falloff;
        ReadDataStringBefore(cursor, "arealightvisibletocamera", m_bAreaLightVisibleToCamera, end);
    }
    return true;
}
