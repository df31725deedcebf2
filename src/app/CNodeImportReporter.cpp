/*
 * Passes the project reader's reports on to two callbacks, which must both be set, as an empty
 * std::function throws when called.
 */
#include "app/CNodeImportReporter.h"

#include <utility>

CNodeImportReporter::CNodeImportReporter(std::function<void(CLightNodeBase&)> nodeLoaded,
                                         std::function<void(const std::string&)> error)
    : m_fnNodeLoaded(std::move(nodeLoaded))
    , m_fnError(std::move(error))
{
}

void CNodeImportReporter::InternalProjectLoadError(const char* text)
{
    // Building a std::string from null is undefined.
    m_fnError(text != nullptr ? text : "");
}

void CNodeImportReporter::InternalProjectNodeLoaded(CLightNodeBase& node)
{
    m_fnNodeLoaded(node);
}
