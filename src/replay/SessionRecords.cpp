#include "SessionRecords.h"

#include "Records.h"
#include "RecordsFile.h"
#include "ReplayReport.h"
#include "UserFiles.h"

#include <cstdio>
#include <utility>

SessionRecords::SessionRecords(const ReplayReport& report, int speedPercent, std::string path)
    : report(report), speedPercent(speedPercent), path(std::move(path)) {}

void SessionRecords::update(const std::string& replayPath, bool sessionOver) {
    const std::string folder = UserFiles::folderOf(replayPath);
    const std::string name = replayPath.substr(replayPath.rfind('/') + 1);
    std::vector<Records::Run> runs = Records::runsOf(report.facts(), name);
    if (!sessionOver && !runs.empty() && runs.back().end == Records::Run::End::Open) runs.pop_back();
    // A session that ends without a run to count still writes once, so the
    // records know its replay was counted and later sessions keep pruning.
    if (runs.size() <= runsCounted && (wroteOnce || !sessionOver)) {
        allCounted = sessionOver;
        return;
    }

    std::string message;
    const bool written = RecordsFile::update(path, folder, name, [&](Records& records) {
        for (std::size_t i = runsCounted; i < runs.size(); ++i) records.add(speedPercent, runs[i]);
        records.sessionRunsCounted[name] = runs.size();
    }, message);
    // Runs that could not be written are tried again with the next ones.
    if (written) runsCounted = runs.size();
    wroteOnce = wroteOnce || written;
    if (written || !complained) RecordsFile::sayProblems(message);
    complained = complained || !written;
    allCounted = written && sessionOver;
}
