#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <mutex>

class CDynamicListBox;

// The hover fade of one list box: wakes every 50 ms and counts the rows' highlight down. Its
// recursive mutex is the lock of the list's rows (a standard one, which ThreadSanitizer sees).
class DynamicListBoxThread : public QThread
{
    Q_OBJECT

public:
    explicit DynamicListBoxThread(CDynamicListBox* listBox);

    // Asks the thread to end; it wakes at once instead of finishing its sleep.
    void Stop();

    std::atomic<bool> m_bStop;
    CDynamicListBox* m_pListBox;
    std::recursive_mutex m_mutexList;

signals:
    void signalUpdate();

protected:
    void run() override;

private:
    QMutex m_mutexWake;
    QWaitCondition m_cWake;
};
