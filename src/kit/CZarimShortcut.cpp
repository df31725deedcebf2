/*
 * Keeps a static list of raw pointers that the constructor adds to and the destructor removes
 * from, so that EnableAll does not touch a destroyed shortcut. One built after EnableAll(false)
 * starts out enabled.
 */
#include "kit/CZarimShortcut.h"

#include "kit/ZarimInstanceList.h"

std::vector<CZarimShortcut*> CZarimShortcut::m_vecShortcutCache;

CZarimShortcut::CZarimShortcut(const QKeySequence& key, QWidget* parent, const char* member,
                               const char* ambiguousMember, Qt::ShortcutContext context)
    : QShortcut(key, parent, member, ambiguousMember, context)
{
    m_vecShortcutCache.push_back(this);
}

CZarimShortcut::~CZarimShortcut()
{
    ZarimInstanceList::Remove(m_vecShortcutCache, this);
}

void CZarimShortcut::EnableAll(bool enabled)
{
    ZarimInstanceList::EnableAll(m_vecShortcutCache, enabled);
}
