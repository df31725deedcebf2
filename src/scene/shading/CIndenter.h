#pragma once

#include <string>

// Scoped indentation level of the graph's text dump: one level deeper while it lives.
class CIndenter
{
public:
    explicit CIndenter(int& level) : m_rLevel(level) { ++m_rLevel; }
    virtual ~CIndenter() { --m_rLevel; }

    CIndenter(const CIndenter&) = delete;
    CIndenter& operator=(const CIndenter&) = delete;

    // One space per level.
    std::string Text() const { return std::string(m_rLevel > 0 ? m_rLevel : 0, ' '); }

private:
    int& m_rLevel;
};
