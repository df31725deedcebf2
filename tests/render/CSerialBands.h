#pragma once

#include "core/CWorkerPool.h"
#include "render/CRowBandRule.h"

// While it lives, maps of at least 40 rows have bands of about 20 rows and the shared pool no
// worker threads, so a job's own thread runs its bands one after the other, in order.
class CSerialBands
{
public:
    CSerialBands() : m_nThreads(CWorkerPool::Shared().GetThreadCount())
    {
        CRowBandRule::SetIdealThreadCount(6);
        CWorkerPool::Shared().SetThreadCount(0);
    }
    ~CSerialBands()
    {
        CWorkerPool::Shared().SetThreadCount(m_nThreads);
        CRowBandRule::SetIdealThreadCount(0);
    }
    CSerialBands(const CSerialBands&) = delete;
    CSerialBands& operator=(const CSerialBands&) = delete;

private:
    unsigned m_nThreads;
};
