#pragma once

#include <string>

class CLightNodeBase;

// Read access to the project's light nodes.
class IProjectNodeAccessor
{
public:
    virtual int GetNodeCount() = 0;
    // False for an index outside the list.
    virtual bool GetNodeId(int index, int& id) = 0;
    // False when no node has the id.
    virtual bool GetNodeName(int id, std::string& name) = 0;
    // Null when no node has the id.
    virtual CLightNodeBase* GetNode(int id) = 0;

protected:
    ~IProjectNodeAccessor() = default;
};
