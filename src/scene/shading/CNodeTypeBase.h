#pragma once

#include "scene/shading/CNode.h"

// A node that holds its two pin sources by value.
template <typename TInputSrc, typename TOutputSrc>
class CNodeTypeBase : public CNode
{
public:
    explicit CNodeTypeBase(const char* name) : CNode(m_InputDataSrc, m_OutputDataSrc, name) {}

protected:
    TInputSrc m_InputDataSrc;
    TOutputSrc m_OutputDataSrc;
};
