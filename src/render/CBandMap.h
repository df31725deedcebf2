#pragma once

#include "core/CWorkerPool.h"

#include <QList>

// Maps a worker over row bands on the process's worker pool and returns when all are done.
class CBandMap
{
public:
    template <typename Band>
    static void Run(QList<Band*>& bands, void (*worker)(Band*))
    {
        auto item = [&bands, worker](size_t i) { worker(bands.at(static_cast<int>(i))); };
        CWorkerPool::Shared().Run(static_cast<size_t>(bands.size()), item);
    }
};
