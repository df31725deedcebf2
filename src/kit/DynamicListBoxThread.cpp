/*
 * Runs a loop that waits up to 50 ms, measures the time that really passed and hands it to the
 * list box's fade step under the row mutex. When that step returns true, signalUpdate is emitted.
 * Stop ends the loop through a flag and a wake-up that share a second mutex.
 */
#include "kit/DynamicListBoxThread.h"

#include "kit/CDynamicListBox.h"

#include <QElapsedTimer>
#include <QMutexLocker>

DynamicListBoxThread::DynamicListBoxThread(CDynamicListBox* listBox)
    : m_bStop(false)
    , m_pListBox(listBox)
{
}

void DynamicListBoxThread::Stop()
{
    // Setting the flag under the wake mutex keeps the wake-up from falling between run's check of
    // the flag and its wait, where it would be lost.
    QMutexLocker locker(&m_mutexWake);
    m_bStop = true;
    m_cWake.wakeAll();
}

void DynamicListBoxThread::run()
{
    if (m_bStop)
        return;
    QElapsedTimer clock;
    clock.start();
    qint64 previous = 0;
    while (!m_bStop) {
        {
            QMutexLocker locker(&m_mutexWake);
            if (!m_bStop)
                m_cWake.wait(&m_mutexWake, 50);
        }
        // Stop may have ended the wait, so the flag is read again before the list box is touched.
        if (m_bStop)
            break;
        const qint64 now = clock.elapsed();
        // The step gets measured time, not a fixed 50: wake-ups at 50 and 130 ms pass 50 and then
        // 80, so a late one does not slow the fade.
        const int elapsed = static_cast<int>(now - previous);
        previous = now;
        // The wake mutex is already released here, so Stop need not wait for the rows' lock. The
        // signal is emitted with this lock held.
        const std::lock_guard<std::recursive_mutex> locker(m_mutexList);
        if (m_pListBox->StepHighlightFade(elapsed))
            emit signalUpdate();
    }
}
