#pragma once

#include <QThread>

#include <atomic>

class CZarimApiInterface;
class CZarimSharedMemoryReceiver;

// Takes the request end's running lock, trying again until it is free, then polls the request
// channel every 10 ms and hands each complete request to the host link object on the GUI
// thread, waiting until it has been answered.
class CSharedMemoryManagerThread : public QThread
{
    Q_OBJECT

public:
    explicit CSharedMemoryManagerThread(QObject* parent = nullptr) : QThread(parent) {}

    void SetupObject(CZarimApiInterface* link, CZarimSharedMemoryReceiver* receiver);
    void Stop() { m_bStop = true; }

signals:
    // The buffer is a new[] array that the receiver of the signal owns from then on.
    void DataReceived(char* pData, unsigned int nDataSize);

protected:
    void run() override;

private:
    std::atomic<bool> m_bStop{false};
    CZarimApiInterface* m_pLink = nullptr;
    CZarimSharedMemoryReceiver* m_pReceiver = nullptr;
};
