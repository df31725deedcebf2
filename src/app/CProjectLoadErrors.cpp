/*
 * Gathers the errors of one project load into a single message, keeping the first sm_nShownErrors
 * texts and only counting the rest.
 */
#include "app/CProjectLoadErrors.h"

void CProjectLoadErrors::Begin()
{
    m_bCollecting = true;
    m_vecShown.clear();
    m_nMore = 0;
}

void CProjectLoadErrors::Add(const std::string& text)
{
    if (m_vecShown.size() < sm_nShownErrors)
        m_vecShown.push_back(text);
    else
        ++m_nMore;
}

std::string CProjectLoadErrors::End()
{
    m_bCollecting = false;
    std::string message;
    for (const std::string& text : m_vecShown)
        message += (message.empty() ? "" : "\n") + text;
    // Had 3 further errors arrived, the last line would read "... and 3 more errors in this
    // project."
    if (m_nMore > 0)
        message += "\n... and " + std::to_string(m_nMore) + " more errors in this project.";
    m_vecShown.clear();
    m_nMore = 0;
    return message;
}

// Resets like End but builds no message.
void CProjectLoadErrors::Abandon() noexcept
{
    m_bCollecting = false;
    m_vecShown.clear();
    m_nMore = 0;
}
