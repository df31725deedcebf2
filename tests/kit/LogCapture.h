#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the debug messages logged while it lives.
class LogCapture
{
public:
    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::Handle); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    QStringList Messages() const { return Store(); }

private:
    static QStringList& Store()
    {
        static QStringList messages;
        return messages;
    }
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtDebugMsg)
            Store().append(text);
    }

    QtMessageHandler m_previous;

public:
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    void Clear() { Store().clear(); }
};
