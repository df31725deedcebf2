/*
 * Splits an image's height into row bands for parallel work, from a thread count that a
 * process-wide override can replace.
 */
#include "render/CRowBandRule.h"

#include <QThread>

#include <atomic>

namespace {

std::atomic<int> g_nIdealThreadCount{0};

} // namespace

CRowBandLayout CRowBandRule::ForHeight(unsigned height)
{
    return ForHeight(height, IdealThreadCount());
}

CRowBandLayout CRowBandRule::ForHeight(unsigned height, int idealThreadCount)
{
    unsigned count = idealThreadCount < 1 ? 1u : static_cast<unsigned>(idealThreadCount);
    if (count >= 4)
        count -= 2;
    // With 8 threads and 100 rows, 6 bands would get 16 rows each, so the count becomes 100 / 20 =
    // 5 bands of 20.
    if (height / count <= 19)
        count = height < 40 ? 1u : height / 20;
    const unsigned rows = height / count;
    return {static_cast<int>(count), static_cast<int>(rows),
            static_cast<int>(height - count * rows)};
}

void CRowBandRule::SetIdealThreadCount(int count)
{
    g_nIdealThreadCount = count > 0 ? count : 0;
}

int CRowBandRule::IdealThreadCount()
{
    const int count = g_nIdealThreadCount;
    return count > 0 ? count : QThread::idealThreadCount();
}
