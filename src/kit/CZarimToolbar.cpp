#include "kit/CZarimToolbar.h"

#include "kit/ZarimInstanceList.h"
#include "kit/ZarimText.h"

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
    ZarimInstanceList::Remove(m_vecToolbarCache, this);
}

void CZarimToolbar::EnableAll(bool enabled)
{
    ZarimInstanceList::EnableAll(m_vecToolbarCache, enabled);
}
