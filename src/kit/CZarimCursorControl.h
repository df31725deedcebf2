#pragma once

#include "kit/CZarimCursor.h"

#include <QCursor>
#include <QDebug>
#include <QPixmap>
#include <QWidget>

#include <map>

// Shows a widget's cursor for a mode, from a table built once; Finish returns to the widget's
// normal cursor.
template <typename T>
class CZarimCursorControl
{
public:
    // The widget is not owned and may be null; a null table maps no mode. A later entry for a
    // mode replaces an earlier one.
    CZarimCursorControl(QWidget* widget, const CZarimCursor<T>* table, unsigned int count)
        : m_pWidget(widget)
        , m_bCursorSet(false)
    {
        if (!table)
            return;
        for (unsigned int i = 0; i < count; ++i) {
            const CZarimCursor<T>& entry = table[i];
            m_mapCursors[entry.m_eState] =
                QCursor(QPixmap(entry.m_strPath), static_cast<int>(entry.m_nHotX),
                        static_cast<int>(entry.m_nHotY));
        }
    }

    bool Start(T state)
    {
        if (!m_pWidget) {
            qDebug() << "CZarimCursorControl::Start - Not attached to parent";
            return false;
        }
        if (m_bCursorSet) {
            m_pWidget->unsetCursor();
            m_bCursorSet = false;
        }
        auto it = m_mapCursors.find(state);
        if (it == m_mapCursors.end()) {
            qDebug() << "CzarimCursorControl::Start - Cannot find (" << static_cast<qint64>(state)
                     << ") in cursor map";
            return false;
        }
        m_pWidget->setCursor(it->second);
        m_bCursorSet = true;
        return true;
    }

    bool Finish()
    {
        if (!m_pWidget) {
            qDebug() << "CZarimCursorControl::Finish - Not attached to parent";
            return false;
        }
        if (!m_bCursorSet)
            return false;
        m_pWidget->unsetCursor();
        m_bCursorSet = false;
        return true;
    }

private:
    QWidget* m_pWidget;
    std::map<T, QCursor> m_mapCursors;
    bool m_bCursorSet;
};
