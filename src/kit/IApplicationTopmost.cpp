/*
 * Forwards stay-on-top requests to one installed handler, kept as a plain pointer that is not
 * owned, so it must outlive its installation.
 */
#include "kit/IApplicationTopmost.h"

namespace {

IApplicationTopmost* g_pTopmostHandler = nullptr;

} // namespace

void SetApplicationTopmostHandler(IApplicationTopmost* handler)
{
    g_pTopmostHandler = handler;
}

bool GlobalSetApplicationTopmost(bool topmost)
{
    // False can also be a handler's real previous state, so it does not prove that none is
    // installed.
    return g_pTopmostHandler ? g_pTopmostHandler->SetApplicationTopmost(topmost) : false;
}
