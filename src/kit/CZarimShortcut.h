#pragma once

#include <QShortcut>

#include <vector>

// A shortcut that is listed, so that every shortcut of the program can be disabled at once.
class CZarimShortcut : public QShortcut
{
    Q_OBJECT

public:
    CZarimShortcut(const QKeySequence& key, QWidget* parent, const char* member,
                   const char* ambiguousMember, Qt::ShortcutContext context);
    ~CZarimShortcut() override;

    static void EnableAll(bool enabled);

    // Every living shortcut, in order of construction.
    static std::vector<CZarimShortcut*> m_vecShortcutCache;
};
