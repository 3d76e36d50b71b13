#include "ReplayCheckPool.h"

#include "Shutdown.h"

namespace ReplayCheckPool {

// Windows cannot fork a process that has loaded the rules' assets, so the
// files are checked one after the other in this process. Each check starts
// the generator again from its replay's seed, so none sees another's draws.
void run(const std::vector<std::string>& files, const std::function<void(std::size_t, const Result&)>& done,
         const std::function<void(std::uint64_t)>& progress) {
    std::uint64_t before = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (Shutdown::requested()) return;
        const Result result = checkOne(files[i], [&](std::uint64_t played) {
            if (progress) progress(before + played);
        });
        before += result.passes;
        if (progress) progress(before);
        if (done) done(i, result);
    }
}

}  // namespace ReplayCheckPool
