#include "kit/CZarimShortcut.h"

#include <algorithm>

std::vector<CZarimShortcut*> CZarimShortcut::m_vecShortcutCache;

CZarimShortcut::CZarimShortcut(const QKeySequence& key, QWidget* parent, const char* member,
                               const char* ambiguousMember, Qt::ShortcutContext context)
    : QShortcut(key, parent, member, ambiguousMember, context)
{
    m_vecShortcutCache.push_back(this);
}

CZarimShortcut::~CZarimShortcut()
{
    auto it = std::find(m_vecShortcutCache.begin(), m_vecShortcutCache.end(), this);
    if (it != m_vecShortcutCache.end())
        m_vecShortcutCache.erase(it);
}

void CZarimShortcut::EnableAll(bool enabled)
{
    for (CZarimShortcut* shortcut : m_vecShortcutCache) {
        if (shortcut)
            shortcut->setEnabled(enabled);
    }
}
