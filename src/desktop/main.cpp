#include "Assets.h"
#include "CommandLine.h"
#include "Console.h"
#include "GameWindow.h"
#include "Platform.h"
#include "PlayTime.h"
#include "Practice.h"
#include "RecordsCommands.h"
#include "RecordsFile.h"
#include "ReplayCheckPool.h"
#include "ReplayFile.h"
#include "ReplayKeeper.h"
#include "ReplayListing.h"
#include "ReplayStore.h"
#include "ReplayTimeline.h"
#include "Session.h"
#include "Shutdown.h"
#include "VideoExport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// Options that end the program before it opens a window; -1 to go on.
int answerWithoutWindow(const CommandLine::Options& options) {
    switch (options.action) {
        case CommandLine::Action::ShowHelp:
            std::fputs(CommandLine::helpText().c_str(), stdout);
            break;
        case CommandLine::Action::ShowVersion:
            Console::result(CommandLine::versionText());
            break;
        case CommandLine::Action::UsageError:
            // The error already names the program.
            std::fprintf(stderr, "%s\n%s", options.error.c_str(), CommandLine::usage().c_str());
            break;
        case CommandLine::Action::Play:
        case CommandLine::Action::ShowRecords:
        case CommandLine::Action::RebuildRecords:
        case CommandLine::Action::ExportVideo:
        case CommandLine::Action::ListReplays:
            break;
    }
    return CommandLine::exitStatus(options);
}

// --verify: each replay checked through the rules alone, several at once.
// One replay says its facts and its verdict, as watching it to its end does;
// several say a line each, naming the file. A replay that cannot be read is
// an error, said on the standard error. The status is the worst found.
int verifyReplays(std::vector<std::string> files) {
    int worst = 0;
    std::vector<std::string> found;
    for (std::string& file : files) {
        if (RecordsCommands::findNamedReplay(file))
            found.push_back(file);
        else
            worst = 2;
    }
    Assets::loadForRules();
    const bool several = files.size() > 1;
    ReplayCheckPool::run(found, [&](std::size_t i, const ReplayCheckPool::Result& result) {
        if (!result.error.empty())
            Console::error(result.error);
        else if (several)
            Console::result(Platform::shownPath(found[i]) + ": " + result.outcome.verdict);
        else
            Console::result(result.outcome.report + result.outcome.verdict);
        worst = std::max(worst, result.status);
    });
    Assets::unloadAll();
    if (Shutdown::requested()) {
        Console::error("stopped: not every replay was checked");
        return ReplayCheckPool::stoppedStatus();
    }
    return worst;
}

// Where a takeover asked for on the command line begins, found before the
// window opens: the pass, or 0 with the one line that says why not.
std::uint64_t takeoverPassOf(const CommandLine::Options& options, const ReplayData& replay,
                             const ReplayTimeline& timeline, std::uint64_t chosen) {
    std::uint64_t pass = chosen;
    if (options.takeOverMicroseconds) {
        pass = PlayTime::passShownAt(*options.takeOverMicroseconds, replay.speedPercent);
        if (pass > timeline.passes) {
            Console::error("Cannot take over at " + PlayTime::clockTenths(*options.takeOverMicroseconds / 1e6) +
                           ": the replay is only " +
                           PlayTime::clockTenths(PlayTime::secondsOf(timeline.passes, replay.speedPercent)) + " long.");
            return 0;
        }
    }
    if (pass != 0 && (timeline.controlsBoundAt == 0 || pass < timeline.controlsBoundAt)) {
        Console::error("Cannot take over there: the replay's controls are not bound yet (the title screen).");
        return 0;
    }
    return pass;
}

// A session cut short last time is kept and counted before anything looks.
void keepUnfinishedSessions(const std::string& replaysFolder) {
    if (ReplayKeeper::recoverUnfinished(replaysFolder, RecordsFile::defaultPath()) > 0)
        ReplayKeeper::prune(replaysFolder, "");
}

// The commands on the kept replays and records, which need no window: -1
// when the options ask for none of them, else the exit status.
int answerFromKeptFiles(const CommandLine::Options& options) {
    if (options.action == CommandLine::Action::ShowRecords) return RecordsCommands::show();
    if (options.action == CommandLine::Action::ListReplays) return ReplayListing::show();
    if (options.verify) return verifyReplays(options.verifyFiles);
    if (options.action == CommandLine::Action::RebuildRecords) return RecordsCommands::rebuild();
    return -1;
}

// --practice: the kept run to take over and the pass where the stage begins
// in it. -1 to go on, else the exit status, said.
int choosePractice(int stage, const std::string& replaysFolder, std::string& replayFile,
                   std::uint64_t& chosenPass) {
    Practice::Choice choice;
    std::string message;
    Assets::loadForRules();
    const bool found = Practice::find(replaysFolder, stage, choice, message);
    Assets::unloadAll();
    if (Shutdown::requested()) return ReplayCheckPool::stoppedStatus();
    if (!found) {
        Console::error(message);
        return 2;
    }
    replayFile = choice.file;
    chosenPass = choice.pass;
    return -1;
}

// The replay to watch read, where its waves begin, and where it is taken
// over. -1 to go on, else the exit status, said.
int loadWatched(const CommandLine::Options& options, const std::string& replayFile, std::uint64_t chosenPass,
                Session::Watched& watched) {
    std::string error;
    if (!ReplayFile::load(replayFile, watched.replay, error)) {
        Console::error(error);
        return 2;
    }
    watched.file = replayFile;
    // Where the waves begin, for the viewer, found through the rules alone.
    Assets::loadForRules();
    watched.timeline = ReplayTimeline::of(watched.replay);
    Assets::unloadAll();
    watched.takeoverPass = takeoverPassOf(options, watched.replay, watched.timeline, chosenPass);
    if (watched.takeoverPass == 0 && (options.takeOverMicroseconds || chosenPass != 0)) return 2;
    return -1;
}

// The game in its window: the player's own session, or `replayFile` (or the
// practice's run) watched. Returns the program's exit status.
int playInWindow(const CommandLine::Options& options, std::string replayFile, const std::string& replaysFolder) {
    std::uint64_t chosenPass = 0;
    if (options.practiceStage != 0) {
        const int status = choosePractice(options.practiceStage, replaysFolder, replayFile, chosenPass);
        if (status >= 0) return status;
    }
    // Without a display the window library would abort the process.
    if (!GameWindow::displayAvailable()) {
        Console::error("no graphical display to open the window on (is DISPLAY set?)");
        return 1;
    }
    std::optional<Session::Watched> watched;
    if (!replayFile.empty()) {
        const int status = loadWatched(options, replayFile, chosenPass, watched.emplace());
        if (status >= 0) return status;
    }
    int status = 0;
    {
        Session session(options, std::move(watched), replaysFolder);
        status = session.run();
    }
    return Shutdown::exitStatus(status);
}

}  // namespace

int main(int argc, char** argv) {
    Platform::startProgram();
    Assets::setFolder(Platform::assetsFolder());
    const CommandLine::Options options = CommandLine::parse(argc, argv);
    const int earlyStatus = answerWithoutWindow(options);
    if (earlyStatus >= 0) return earlyStatus;
    Shutdown::watchSignals();
    const std::string replaysFolder = ReplayStore::defaultFolder();
    keepUnfinishedSessions(replaysFolder);
    const int answered = answerFromKeptFiles(options);
    if (answered >= 0) return answered;
    std::string replayFile = options.replayFile;
    if (!RecordsCommands::findNamedReplay(replayFile)) return 2;
    if (options.action == CommandLine::Action::ExportVideo) return VideoExport::run(options, replayFile);
    return playInWindow(options, replayFile, replaysFolder);
}
