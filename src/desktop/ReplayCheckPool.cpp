/*
 * Loads one replay and plays it through for a verdict, and turns a stop by signal into a non-zero
 * status.
 */
#include "ReplayCheckPool.h"

#include "ReplayFile.h"
#include "Shutdown.h"

#include <utility>

namespace ReplayCheckPool {

int stoppedStatus() {
    const int status = Shutdown::exitStatus(1);
    return status == 0 ? 1 : status;
}

Result checkOne(const std::string& file, const std::function<void(std::uint64_t)>& progress) {
    Result result;
    ReplayData data;
    if (!ReplayFile::load(file, data, result.error)) return result;
    // Taken before the move below gives `data` away.
    result.passes = data.passCount();
    result.speedPercent = data.speedPercent;
    result.outcome = ReplayCheck::play(std::move(data), progress);
    result.status = result.outcome.verified ? 0 : 1;
    return result;
}

}  // namespace ReplayCheckPool
