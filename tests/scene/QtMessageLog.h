/*
 * Redirects Qt's messages into a vector for the lifetime of one object, then puts the previous
 * handler back.
 */
#pragma once

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

// Collects the lines written on Qt's message channels while it lives, from any thread.
class CQtMessageLog
{
public:
    CQtMessageLog()
    {
        // Set before the handler is installed, so that the first message already finds its log;
        // the destructor undoes the two in reverse order.
        sm_pCurrent = this;
        m_pPrevious = qInstallMessageHandler(&Collect);
    }
    ~CQtMessageLog()
    {
        qInstallMessageHandler(m_pPrevious);
        sm_pCurrent = nullptr;
    }
    CQtMessageLog(const CQtMessageLog&) = delete;
    CQtMessageLog& operator=(const CQtMessageLog&) = delete;

    std::vector<std::string> m_vecLines;

private:
    // Static because Qt takes a plain function pointer, hence the detour through sm_pCurrent.
    static void Collect(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        static std::mutex mutex;
        const std::lock_guard<std::mutex> lock(mutex);
        if (sm_pCurrent)
            sm_pCurrent->m_vecLines.push_back(text.toStdString());
    }

    static inline CQtMessageLog* sm_pCurrent = nullptr;
    QtMessageHandler m_pPrevious;
};
