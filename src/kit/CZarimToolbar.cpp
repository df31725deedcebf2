#include "kit/CZarimToolbar.h"

#include "kit/ZarimText.h"

#include <algorithm>

std::vector<CZarimToolbar*> CZarimToolbar::m_vecToolbarCache;

CZarimToolbar::CZarimToolbar(const char* name, int iconSize)
    : QToolBar(ZarimText(name), nullptr)
{
    setObjectName(ZarimText(name));
    setIconSize(QSize(iconSize, iconSize));
    m_vecToolbarCache.push_back(this);
}

CZarimToolbar::~CZarimToolbar()
{
    auto it = std::find(m_vecToolbarCache.begin(), m_vecToolbarCache.end(), this);
    if (it != m_vecToolbarCache.end())
        m_vecToolbarCache.erase(it);
}

void CZarimToolbar::EnableAll(bool enabled)
{
    for (CZarimToolbar* toolbar : m_vecToolbarCache) {
        if (toolbar)
            toolbar->setEnabled(enabled);
    }
}
