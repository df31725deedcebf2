/*
 * Logs a pair of texts around a scope, copying both up front so the closing one outlives the
 * caller's strings.
 */
#include "kit/CLoggingSectionContainer.h"

#include <QDebug>

CLoggingSectionContainer::CLoggingSectionContainer(const char* opening, const char* closing)
    : m_strOpening(QString::fromLatin1(opening))
    , m_strClosing(QString::fromLatin1(closing))
{
    qDebug() << m_strOpening;
}

CLoggingSectionContainer::~CLoggingSectionContainer()
{
    qDebug() << m_strClosing;
}
