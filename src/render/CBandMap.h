#pragma once

#include "core/ThreadHandOff.h"

#include <QList>
#include <QtConcurrent>

// Maps a worker over row bands on the global thread pool and returns when all are done. Work
// a band starts while it runs (a nested map) stays on the band's own thread, so a pool thread
// never waits for pool work that no free thread is left to run.
class CBandMap
{
public:
    template <typename Band>
    static void Run(QList<Band*>& bands, void (*worker)(Band*))
    {
        if (InBand()) {
            for (Band* band : qAsConst(bands))
                worker(band);
            return;
        }
        ThreadHandOff::Send(&bands);
        QtConcurrent::blockingMap(bands, [worker, &bands](Band* band) {
            ThreadHandOff::Receive(&bands);
            InBand() = true;
            worker(band);
            InBand() = false;
            ThreadHandOff::Send(&bands);
        });
        ThreadHandOff::Receive(&bands);
    }

private:
    // Whether this thread is running a band.
    static bool& InBand()
    {
        thread_local bool inBand = false;
        return inBand;
    }
};
