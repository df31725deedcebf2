#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <string>

// Collects the debug and critical messages logged while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        Store().clear();
        m_previous = qInstallMessageHandler(&LogCapture::Handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The messages so far, one a line.
    std::string Text() const { return Store().join('\n').toStdString(); }
    void Clear() { Store().clear(); }

private:
    static QStringList& Store()
    {
        static QStringList messages;
        return messages;
    }
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtDebugMsg || type == QtCriticalMsg)
            Store().append(text);
    }

    QtMessageHandler m_previous;
};
