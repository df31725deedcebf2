#pragma once

#include <QString>

#include <utility>

// One entry of a cursor table: the image and hot spot of the cursor shown for one mode.
template <typename T>
struct CZarimCursor
{
    CZarimCursor(QString path, T state, unsigned int hotX, unsigned int hotY)
        : m_strPath(std::move(path))
        , m_eState(state)
        , m_nHotX(hotX)
        , m_nHotY(hotY)
    {
    }

    QString m_strPath;
    T m_eState;
    unsigned int m_nHotX;
    unsigned int m_nHotY;
};
