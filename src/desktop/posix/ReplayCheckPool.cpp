#include "ReplayCheckPool.h"

#include "Shutdown.h"
#include "UserFiles.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <utility>

namespace ReplayCheckPool {

namespace {

// What a check sends back, a field a line, "status" last:
//   played <passes>          now and then, while it plays
//   passes <passes the file holds>
//   speed <percent>
//   error <line> | verdict <line> | report <line of the facts>
//   fact <kind> <pass> <wave> <score> <seconds>
//   status <0, 1 or 2>
std::string encode(const Result& result) {
    std::ostringstream out;
    out << "passes " << result.passes << "\n";
    out << "speed " << result.speedPercent << "\n";
    if (!result.error.empty()) out << "error " << result.error << "\n";
    const ReplayCheck::Outcome& outcome = result.outcome;
    if (!outcome.verdict.empty()) out << "verdict " << outcome.verdict << "\n";
    std::istringstream report(outcome.report);
    for (std::string line; std::getline(report, line);) out << "report " << line << "\n";
    for (const ReplayReport::Fact& f : outcome.facts)
        out << "fact " << f.kind << " " << f.pass << " " << f.wave << " " << f.score << " " << f.seconds << "\n";
    out << "status " << result.status << "\n";
    return out.str();
}

// One check under way, and what it has sent so far.
struct Check {
    pid_t pid = -1;
    int fd = -1;            ///< the read end of its pipe, -1 once closed
    std::string received;   ///< bytes not yet a whole line
    std::uint64_t played = 0;
    bool hasStatus = false;
    bool finished = false;
    Result result;
};

// Takes one line a check sent.
void take(const std::string& line, Check& check) {
    const std::size_t space = line.find(' ');
    const std::string field = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    Result& result = check.result;
    if (field == "played") {
        check.played = std::strtoull(value.c_str(), nullptr, 10);
    } else if (field == "passes") {
        result.passes = std::strtoull(value.c_str(), nullptr, 10);
    } else if (field == "speed") {
        result.speedPercent = std::atoi(value.c_str());
    } else if (field == "error") {
        result.error = value;
    } else if (field == "verdict") {
        result.outcome.verdict = value;
    } else if (field == "report") {
        result.outcome.report += value + "\n";
    } else if (field == "fact") {
        std::istringstream in(value);
        int kind = 0;
        ReplayReport::Fact fact;
        in >> kind >> fact.pass >> fact.wave >> fact.score >> fact.seconds;
        fact.kind = static_cast<ReplayReport::Fact::Kind>(kind);
        result.outcome.facts.push_back(fact);
    } else if (field == "status") {
        result.status = std::atoi(value.c_str());
        result.outcome.verified = result.status == 0;
        check.hasStatus = true;
    }
}

// Starts the check of `file` in a process of its own. False, errno set, if
// it could not be started.
bool start(const std::string& file, Check& check) {
    int ends[2];
    if (::pipe(ends) != 0) return false;
    std::fflush(stdout);  // or the new process would print it again
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        errno = error;
        return false;
    }
    if (pid == 0) {
        ::close(ends[0]);
        // The program decides what a signal does to the checks: it ends them.
        for (int number : {SIGTERM, SIGHUP, SIGINT}) std::signal(number, SIG_DFL);
        const Result result = checkOne(file, [&](std::uint64_t played) {
            UserFiles::writeAll(ends[1], "played " + std::to_string(played) + "\n");
        });
        UserFiles::writeAll(ends[1], encode(result));
        std::fflush(stdout);
        ::_exit(0);  // the program's own clean-up is the first process's
    }
    ::close(ends[1]);
    check.pid = pid;
    check.fd = ends[0];
    return true;
}

// Reads what the check sent; at its end, reaps the process.
void readFrom(const std::string& file, Check& check) {
    char buffer[4096];
    const ssize_t n = ::read(check.fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n > 0) {
        check.received.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = check.received.find('\n')) != std::string::npos) {
            take(check.received.substr(0, end), check);
            check.received.erase(0, end + 1);
        }
        return;
    }
    ::close(check.fd);
    check.fd = -1;
    int status = 0;
    while (::waitpid(check.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!check.hasStatus) {
        check.result = Result();
        check.result.error = file + ": its check ended without a verdict (" +
                             (WIFSIGNALED(status) ? std::string("signal ") + std::to_string(WTERMSIG(status))
                                                  : "status " + std::to_string(WEXITSTATUS(status))) +
                             ")";
    }
    check.finished = true;
}

void stopAll(std::vector<Check>& checks) {
    for (Check& check : checks) {
        if (check.fd < 0) continue;
        ::kill(check.pid, SIGTERM);
        ::close(check.fd);
        while (::waitpid(check.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        check.fd = -1;
    }
}

}  // namespace

void run(const std::vector<std::string>& files, const std::function<void(std::size_t, const Result&)>& done,
         const std::function<void(std::uint64_t)>& progress) {
    const std::size_t cores = static_cast<std::size_t>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
    std::vector<Check> checks(files.size());
    std::size_t next = 0, told = 0, running = 0;
    while (told < files.size()) {
        if (Shutdown::requested()) {
            stopAll(checks);
            return;
        }
        for (; next < files.size() && running < cores; ++next) {
            if (start(files[next], checks[next])) {
                ++running;
            } else {
                checks[next].result.error = files[next] + ": cannot be checked: " + std::strerror(errno);
                checks[next].finished = true;
            }
        }
        std::vector<pollfd> waiting;
        std::vector<std::size_t> which;
        for (std::size_t i = 0; i < next; ++i) {
            if (checks[i].fd < 0) continue;
            waiting.push_back({checks[i].fd, POLLIN, 0});
            which.push_back(i);
        }
        // A signal ends the wait early (no SA_RESTART), and so does a tenth of a second.
        if (!waiting.empty() && ::poll(waiting.data(), waiting.size(), 100) > 0) {
            for (std::size_t k = 0; k < waiting.size(); ++k) {
                if (waiting[k].revents == 0) continue;
                Check& check = checks[which[k]];
                readFrom(files[which[k]], check);
                if (check.finished) --running;
            }
        }
        if (progress) {
            std::uint64_t played = 0;
            for (std::size_t i = 0; i < next; ++i) played += checks[i].finished ? checks[i].result.passes : checks[i].played;
            progress(played);
        }
        for (; told < files.size() && checks[told].finished; ++told)
            if (done) done(told, checks[told].result);
    }
}

}  // namespace ReplayCheckPool
