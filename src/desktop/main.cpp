#include "Assets.h"
#include "CommandLine.h"
#include "FrameLoop.h"
#include "Game.h"
#include "GameSpeed.h"
#include "GameWindow.h"
#include "Random.h"
#include "RecordsCommands.h"
#include "RecordingJournal.h"
#include "RecordsFile.h"
#include "ReplayChecks.h"
#include "ReplayFile.h"
#include "ReplayKeeper.h"
#include "ReplayPlayer.h"
#include "ReplayRecorder.h"
#include "ReplayReport.h"
#include "ReplayStore.h"
#include "SessionRecords.h"
#include "Settings.h"
#include "Shutdown.h"
#include "SystemDevices.h"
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
            std::printf("%s\n", CommandLine::versionText().c_str());
            break;
        case CommandLine::Action::UsageError:
            std::fprintf(stderr, "%s\n%s", options.error.c_str(), CommandLine::usage().c_str());
            break;
        case CommandLine::Action::Play:
        case CommandLine::Action::ShowRecords:
        case CommandLine::Action::RebuildRecords:
        case CommandLine::Action::ExportVideo:
            break;
    }
    return CommandLine::exitStatus(options);
}

// --verify: each replay checked through the rules alone, several at once.
// One replay says its facts and its verdict, as watching it to its end does;
// several say a line each, naming the file. The status is the worst found.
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
    ReplayChecks::run(found, [&](std::size_t i, const ReplayChecks::Result& result) {
        if (!result.error.empty())
            std::printf("%s\n", result.error.c_str());
        else if (several)
            std::printf("%s: %s\n", found[i].c_str(), result.outcome.verdict.c_str());
        else
            std::printf("%s%s\n", result.outcome.report.c_str(), result.outcome.verdict.c_str());
        std::fflush(stdout);
        worst = std::max(worst, result.status);
    });
    Assets::unloadAll();
    if (Shutdown::requested()) {
        std::printf("stopped: not every replay was checked\n");
        return ReplayChecks::stoppedStatus();
    }
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine::Options options = CommandLine::parse(argc, argv);
    const int earlyStatus = answerWithoutWindow(options);
    if (earlyStatus >= 0) return earlyStatus;
    Shutdown::watchSignals();
    // A session cut short last time is kept and counted before anything looks.
    const std::string replaysFolder = ReplayStore::defaultFolder();
    if (ReplayKeeper::recoverUnfinished(replaysFolder, RecordsFile::defaultPath()) > 0)
        ReplayKeeper::prune(replaysFolder, "");
    if (options.action == CommandLine::Action::ShowRecords) return RecordsCommands::show();
    if (options.verify) return verifyReplays(options.verifyFiles);
    if (options.action == CommandLine::Action::RebuildRecords) return RecordsCommands::rebuild();
    std::string replayFile = options.replayFile;
    if (!RecordsCommands::findNamedReplay(replayFile)) return 2;
    if (options.action == CommandLine::Action::ExportVideo) return VideoExport::run(options, replayFile);
    // Without a display the window library would abort the process.
    if (!GameWindow::displayAvailable()) {
        std::printf("quillmarsh: no graphical display to open the window on (is DISPLAY set?)\n");
        return 1;
    }

    const bool watching = !options.replayFile.empty();
    ReplayData replay;
    if (watching) {
        std::string error;
        if (!ReplayFile::load(replayFile, replay, error)) {
            std::printf("%s\n", error.c_str());
            return 2;
        }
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
    screen.setTitle(std::string(watching ? "Quillmarsh replay" : "Quillmarsh") +
                    (speed != GameSpeed::full ? " (" + std::to_string(speed) + " % speed)" : ""));
    screen.open(settings.fullscreen, {settings.windowWidth, settings.windowHeight});

    Assets::setVolumeScales(settings.musicVolume / 100.f, settings.effectsVolume / 100.f);
    Assets::loadAll();

    if (const sf::Texture* iconTexture = Assets::getTexture("icon.png")) {
        *icon = iconTexture->copyToImage();
        FrameLoop::setIcon(*window, *icon);
    }

    auto game = std::make_unique<Game>();
    game->noScreenShake = !settings.screenShake;
    game->reducedFlashing = settings.reducedFlashing;

    FrameLoop::Session session;
    session.speedPercent = speed;
    std::unique_ptr<ReplayPlayer> player;
    std::unique_ptr<ReplayReport> report;
    std::unique_ptr<ReplayRecorder> recorder;
    std::unique_ptr<ReplayStore> store;
    std::unique_ptr<SessionRecords> records;
    std::unique_ptr<RecordingJournal> journal;
    bool lastSaved = false;
    if (watching) {
        player = std::make_unique<ReplayPlayer>(replay);
        report = std::make_unique<ReplayReport>(*game, speed);
        game->input.devices = player.get();
        session.player = player.get();
        session.report = report.get();
        session.keepWindowAfterReplay = true;
    } else if (!options.noRecord) {
        recorder = std::make_unique<ReplayRecorder>(SystemDevices::instance(), seed,
                                                    static_cast<std::uint8_t>(speed));
        store = std::make_unique<ReplayStore>(replaysFolder);
        game->input.devices = recorder.get();
        session.recorder = recorder.get();
        // The records count the same facts a playback of the replay shows.
        report = std::make_unique<ReplayReport>(*game, speed);
        records = std::make_unique<SessionRecords>(*report, recorder->speedPercent(),
                                                   RecordsFile::defaultPath());
        session.report = report.get();
        journal = std::make_unique<RecordingJournal>(*recorder, *game, *report);
        std::string error;
        // A folder that cannot be made is told once, by the first save.
        if (store->claimName(error)) {
            if (journal->start(ReplayStore::recordingPathOf(store->path()), error))
                session.journal = journal.get();
            else
                std::printf("The run in progress is not written down as it goes: %s\n", error.c_str());
        }
        // The recording on disk first: it always holds what the records count.
        session.saveRecording = [&] {
            journal->flush(false);
            lastSaved = store->save(recorder->encode(*game));
            if (!lastSaved) return;
            records->update(store->path(), false);
            ReplayKeeper::prune(store->folder(), store->path().substr(store->folder().size() + 1));
        };
    } else {
        game->input.devices = &SystemDevices::instance();
    }
    // The run under way when the session ends counts too. The recording on
    // disk goes only once the replay and the records hold all of it.
    auto endSession = [&] {
        if (!records) return;
        journal->flush(true);
        if (lastSaved) records->update(store->path(), true);
        if (lastSaved && records->countedAll()) journal->discard();
    };
    // A lost display ends the process from Xlib's handler, after the same
    // saves as any end of a session. It may be found at a pass's first draw
    // (the renderer asks the server for the window's size), and that pass is
    // kept; an update cut short (it makes no X call) would leave the
    // recording on disk for the next start.
    Shutdown::onLostDisplay([&] {
        if (!records || !FrameLoop::closeCutPass(session, *game)) return;
        session.saveRecording();
        endSession();
    });

    // A watched replay's verdict is said as soon as it ends, while its last
    // picture stays up; one closed before its end has nothing to say.
    bool verdictSaid = false;
    auto sayVerdict = [&] {
        player->finish(*game);
        std::printf("%s\n", player->verdict().c_str());
        std::fflush(stdout);
        verdictSaid = true;
    };
    if (player) session.replayEnded = sayVerdict;

    int status = FrameLoop::run(screen, *game, session);
    endSession();
    Shutdown::onLostDisplay({});

    if (player && !verdictSaid && player->desynchronised()) sayVerdict();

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
    game.reset();
    icon.reset();
    window.reset();
    return Shutdown::exitStatus(status);
}
