#include "Assets.h"
#include "CommandLine.h"
#include "Console.h"
#include "FrameLoop.h"
#include "LiveRecording.h"
#include "Platform.h"
#include "PlayTime.h"
#include "Practice.h"
#include "Game.h"
#include "GameSpeed.h"
#include "GameWindow.h"
#include "Random.h"
#include "RecordsCommands.h"
#include "RecordingJournal.h"
#include "RecordsFile.h"
#include "ReplayCheckPool.h"
#include "ReplayFile.h"
#include "ReplayKeeper.h"
#include "ReplayListing.h"
#include "PlaybackDevices.h"
#include "ReplayStore.h"
#include "ReplayTimeline.h"
#include "ReplayViewer.h"
#include "SeekableReplay.h"
#include "Settings.h"
#include "Shutdown.h"
#include "SnapshotDevices.h"
#include "VideoExport.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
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

}  // namespace

int main(int argc, char** argv) {
    Platform::startProgram();
    Assets::setFolder(Platform::assetsFolder());
    const CommandLine::Options options = CommandLine::parse(argc, argv);
    const int earlyStatus = answerWithoutWindow(options);
    if (earlyStatus >= 0) return earlyStatus;
    Shutdown::watchSignals();
    // A session cut short last time is kept and counted before anything looks.
    const std::string replaysFolder = ReplayStore::defaultFolder();
    if (ReplayKeeper::recoverUnfinished(replaysFolder, RecordsFile::defaultPath()) > 0)
        ReplayKeeper::prune(replaysFolder, "");
    if (options.action == CommandLine::Action::ShowRecords) return RecordsCommands::show();
    if (options.action == CommandLine::Action::ListReplays) return ReplayListing::show();
    if (options.verify) return verifyReplays(options.verifyFiles);
    if (options.action == CommandLine::Action::RebuildRecords) return RecordsCommands::rebuild();
    std::string replayFile = options.replayFile;
    if (!RecordsCommands::findNamedReplay(replayFile)) return 2;
    if (options.action == CommandLine::Action::ExportVideo) return VideoExport::run(options, replayFile);
    std::uint64_t chosenPass = 0;
    if (options.practiceStage != 0) {
        Practice::Choice choice;
        std::string message;
        Assets::loadForRules();
        const bool found = Practice::find(replaysFolder, options.practiceStage, choice, message);
        Assets::unloadAll();
        if (Shutdown::requested()) return ReplayCheckPool::stoppedStatus();
        if (!found) {
            Console::error(message);
            return 2;
        }
        replayFile = choice.file;
        chosenPass = choice.pass;
    }
    // Without a display the window library would abort the process.
    if (!GameWindow::displayAvailable()) {
        Console::error("no graphical display to open the window on (is DISPLAY set?)");
        return 1;
    }

    const bool watching = !replayFile.empty();
    ReplayData replay;
    ReplayTimeline timeline;
    std::uint64_t takeoverPass = 0;
    if (watching) {
        std::string error;
        if (!ReplayFile::load(replayFile, replay, error)) {
            Console::error(error);
            return 2;
        }
        // Where the waves begin, for the viewer, found through the rules alone.
        Assets::loadForRules();
        timeline = ReplayTimeline::of(replay);
        Assets::unloadAll();
        takeoverPass = takeoverPassOf(options, replay, timeline, chosenPass);
        if (takeoverPass == 0 && (options.takeOverMicroseconds || chosenPass != 0)) return 2;
    }

    const std::string settingsPath = Settings::defaultPath();
    const Settings::Loaded loaded = Settings::load(settingsPath);
    Settings settings = loaded.values;
    if (options.fullscreen) settings.fullscreen = *options.fullscreen;
    if (options.noShake) settings.screenShake = false;
    if (options.reduceFlashing) settings.reducedFlashing = true;
    if (options.speedPercent) settings.gameSpeed = *options.speedPercent;
    // A replay plays at the speed it was played at, whatever the options say.
    const int speed = watching ? replay.speedPercent : settings.gameSpeed;

    // A replay brings its own seed; a session seeds from the clock.
    std::uint32_t seed = replay.seed;
    if (!watching) {
        Random::seed(static_cast<unsigned>(std::time(nullptr)));
        seed = static_cast<std::uint32_t>(Random::next());
    }
    Random::seed(seed);

    // Paced by the frame loop's own deadlines: the window library's limit
    // loses every oversleep and runs the game about 1 % slow.
    auto window = std::make_unique<sf::RenderWindow>();
    auto icon = std::make_unique<sf::Image>();
    GameWindow screen(*window, *icon);
    // A slower game is marked where the player sees it, never hidden.
    const std::string slower = speed != GameSpeed::full ? " (" + std::to_string(speed) + " % speed)" : "";
    screen.setTitle(std::string(watching ? "Quillmarsh replay" : "Quillmarsh") + slower);
    screen.open(settings.fullscreen, {settings.windowWidth, settings.windowHeight});

    Assets::setVolumeScales(settings.musicVolume / 100.f, settings.effectsVolume / 100.f);
    Assets::loadAll();
    if (!Assets::audioAvailable()) Console::error("No audio device: the game runs silent.");

    if (const sf::Texture* iconTexture = Assets::getTexture("icon.png")) {
        *icon = iconTexture->copyToImage();
        FrameLoop::setIcon(*window, *icon);
    }

    const SeekableReplay::Comfort comfort{!settings.screenShake, settings.reducedFlashing};
    std::unique_ptr<Game> game;
    FrameLoop::Hooks session;
    session.speedPercent = speed;
    // The session of the player's own, recorded and counted.
    std::unique_ptr<LiveRecording> recording;
    // A replay watched, and the try under way once it is taken over.
    std::unique_ptr<SeekableReplay> watch;
    std::unique_ptr<ReplayViewer> viewer;
    std::unique_ptr<LiveRecording> attempt;
    std::string sourceName;

    // A try at the replay watched, from the game as it stands after `pass`.
    ReplayViewer::Tries tries;
    tries.begin = [&](std::uint64_t pass) {
        attempt = std::make_unique<LiveRecording>(watch->game(), watch->data(), pass, sourceName,
                                                  watch->report(), replaysFolder);
        attempt->attach(session);
        screen.setTitle("Quillmarsh practice" + slower);
        return true;
    };
    tries.end = [&] {
        if (!attempt) return;
        attempt->save();
        attempt->end();
        attempt.reset();
        LiveRecording::detach(session);
    };
    auto watchReplay = [&](const ReplayData& data, const std::string& path, ReplayTimeline moments) {
        sourceName = ReplayFile::sourceNameOf(path);
        watch = std::make_unique<SeekableReplay>(data, comfort);
        viewer = std::make_unique<ReplayViewer>(*watch, std::move(moments), SnapshotDevices::instance(),
                                                session.message, tries);
        session.viewer = viewer.get();
    };

    if (watching) {
        watchReplay(replay, replayFile, std::move(timeline));
        if (takeoverPass != 0) viewer->takeOverAt(takeoverPass);
    } else {
        game = std::make_unique<Game>();
        game->noScreenShake = comfort.noScreenShake;
        game->reducedFlashing = comfort.reducedFlashing;
        if (options.noRecord) {
            game->input.devices = &SnapshotDevices::instance();
        } else {
            recording = std::make_unique<LiveRecording>(*game, seed, speed, replaysFolder,
                                                        RecordsFile::defaultPath());
            recording->attach(session);
        }
    }

    // F5 on the game-over screen of the player's own session: the run that
    // just ended, kept as it is, taken over where its last wave began.
    auto refuseTry = [&](const std::string& line) { session.message.error(line); };
    if (game) session.tryWaveAgain = [&] {
        const std::string cannot = "Cannot try the wave again: ";
        if (!recording) return refuseTry(cannot + "this session is not recorded (--no-record).");
        recording->save();
        if (!recording->saved()) return refuseTry(cannot + "the run's replay was not saved.");
        recording->end();
        ReplayData ended;
        std::string error;
        if (!ReplayFile::load(recording->replayPath(), ended, error)) return refuseTry(error);
        ReplayTimeline moments = ReplayTimeline::of(ended);
        std::uint64_t lastWave = 0;
        const std::uint64_t death = moments.deaths.empty() ? moments.passes : moments.deaths.back();
        for (const ReplayTimeline::WaveStart& start : moments.waveStarts)
            if (start.pass <= death) lastWave = start.pass;
        if (lastWave == 0) return refuseTry(cannot + "no wave began in this run.");
        LiveRecording::detach(session);
        // The frame loop asks no more of it once a viewer plays.
        watchReplay(ended, recording->replayPath(), std::move(moments));
        viewer->takeOverAt(lastWave);
    };

    // The session under way when it ends counts too.
    auto endSession = [&] {
        if (attempt) attempt->end();
        if (recording) recording->end();
    };
    // A lost display ends the process from Xlib's handler, after the same
    // saves as any end of a session. It may be found at a pass's first draw
    // (the renderer asks the server for the window's size), and that pass is
    // kept; an update cut short (it makes no X call) would leave the
    // recording on disk for the next start.
    Shutdown::onLostDisplay([&] {
        if (!session.saveRecording || !FrameLoop::closeCutPass(session)) return;
        session.saveRecording();
        endSession();
    });

    // A watched replay's verdict is said as soon as it ends, while its last
    // picture stays up; one closed before its end has nothing to say.
    bool verdictSaid = false;
    auto sayVerdict = [&] {
        watch->player().finish(watch->game());
        session.message.result(watch->player().verdict());
        verdictSaid = true;
    };
    session.replayEnded = sayVerdict;

    int status = FrameLoop::run(screen, game.get(), session);
    endSession();
    Shutdown::onLostDisplay({});

    if (viewer && viewer->mode() == ReplayViewer::Mode::Watching && !verdictSaid &&
        watch->player().desynchronised())
        sayVerdict();

    // Only what the player changed in this session is written back, so an
    // option given for one session does not stay.
    if (screen.isFullscreen() != settings.fullscreen ||
        screen.windowedSize() != sf::Vector2u(settings.windowWidth, settings.windowHeight)) {
        Settings remembered = loaded.values;
        remembered.fullscreen = screen.isFullscreen();
        remembered.windowWidth = screen.windowedSize().x;
        remembered.windowHeight = screen.windowedSize().y;
        remembered.save(settingsPath);
    }

    Assets::unloadAll();
    attempt.reset();
    recording.reset();
    viewer.reset();
    watch.reset();
    game.reset();
    icon.reset();
    window.reset();
    return Shutdown::exitStatus(status);
}
