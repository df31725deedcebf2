#pragma once

#include <string>

// One camera the render view can switch to: its renderer id and name.
class CGlowvexCamera
{
public:
    virtual ~CGlowvexCamera() = default;

    // False for a null name; otherwise stores both.
    bool Initialise(unsigned id, const char* name);

    const std::string& GetName() const { return m_strName; }
    unsigned GetId() const { return m_nId; }

private:
    std::string m_strName;
    unsigned m_nId = 0;
};
