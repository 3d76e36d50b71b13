#pragma once

#include <cstddef>
#include <string>

class ReplayReport;

// Keeps the records up to date while a recorded session plays: each time the
// session's replay has been saved, the runs that ended since are counted into
// the records file, and when the session is over the run under way too. The
// first problem with the records file prints one line on standard error;
// play goes on whatever happens here.
class SessionRecords {
public:
    /// Counts the runs `report` sees (it must outlive this), played at
    /// `speedPercent`, into the records file at `path`.
    SessionRecords(const ReplayReport& report, int speedPercent, std::string path);

    /// After the session's replay was saved at `replayPath`: counts the runs
    /// ended since the last call, and with `sessionOver` the open run as well.
    /// The records are written at least once by the session's end, even with
    /// no run to count, so that they name its replay as counted.
    void update(const std::string& replayPath, bool sessionOver);

    /// After update() with `sessionOver`: every run of the session is in the
    /// records file. Until then its recording must stay, to count the rest.
    bool countedAll() const { return allCounted; }

private:
    const ReplayReport& report;
    int speedPercent;
    std::string path;
    std::size_t runsCounted = 0;
    bool wroteOnce = false;  ///< the records then name this session's replay as counted
    bool complained = false;
    bool allCounted = false;
};
