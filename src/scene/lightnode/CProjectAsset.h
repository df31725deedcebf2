#pragma once

#include <string>

class CLightNodeBase;

// One external file the project refers to: a texture of a light node's master shader (slot 0)
// or of its hue, saturation, value or alpha channel shader (slots 1 to 4).
class CProjectAsset
{
public:
    CProjectAsset(const char* label, const char* path, const CLightNodeBase* node, unsigned slot)
        : m_strLabel(label ? label : ""), m_strPath(path ? path : ""), m_pNode(node),
          m_nSlot(slot)
    {
    }

    // The node's name followed by " [Master]", " [Hue]", " [Saturation]", " [Value]" or
    // " [Alpha]".
    std::string m_strLabel;
    std::string m_strPath;
    // The node that uses the file; not owned.
    const CLightNodeBase* m_pNode;
    unsigned m_nSlot;
};
