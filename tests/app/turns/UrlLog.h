#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the links the program would hand to a browser or a viewer and keeps them instead.
class CUrlLog final : public QObject
{
    Q_OBJECT

public:
    QStringList m_urls;

public slots:
    void Open(const QUrl& url) { m_urls << url.toString(); }
};
