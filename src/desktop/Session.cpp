/*
 * Sets up and runs one session in a window, either a game of the player's own or a replay. The
 * constructor settles options, speed and seed first, then opens the window, loads the assets and
 * makes the game or the viewer. The frame loop reaches back here through `hooks`, which
 * LiveRecording joins with attach() and leaves with detach(); that is how a try, or F5's wave
 * tried again, changes what the loop serves. run() plays, ends the recordings and then writes back
 * changes to the window.
 */
#include "Session.h"

#include "Assets.h"
#include "CommandLine.h"
#include "Console.h"
#include "Game.h"
#include "GameSpeed.h"
#include "GameWindow.h"
#include "LiveRecording.h"
#include "PlaybackDevices.h"
#include "PresentLog.h"
#include "Random.h"
#include "RecordsFile.h"
#include "ReplayViewer.h"
#include "Shutdown.h"
#include "SnapshotDevices.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <ctime>

// The initialisers lean on one another: `loaded` reads settingsPath and `settings` copies
// loaded.values, so the members must stay declared in that order. Options below change `settings`
// alone, and `loaded` keeps what the file said for rememberSettings().
Session::Session(const CommandLine::Options& options, std::optional<Watched> watched,
                 const std::string& replaysFolder)
    : replaysFolder(replaysFolder),
      settingsPath(Settings::defaultPath()),
      loaded(Settings::load(settingsPath)),
      settings(loaded.values),
      watching(watched.has_value()) {
    if (options.fullscreen) settings.fullscreen = *options.fullscreen;
    if (options.noShake) settings.screenShake = false;
    if (options.reduceFlashing) settings.reducedFlashing = true;
    if (options.speedPercent) settings.gameSpeed = *options.speedPercent;
    if (options.pacing) settings.pacing = *options.pacing;
    // A replay plays at the speed it was played at, whatever the options say.
    speed = watching ? watched->replay.speedPercent : settings.gameSpeed;

    // A replay brings its own seed; a session seeds from the clock.
    if (watching) {
        seed = watched->replay.seed;
    } else {
        Random::seed(static_cast<unsigned>(std::time(nullptr)));
        // The clock only seeds the draw of this number. The generator is then seeded again with
        // it, so the game's sequence starts from the same value that LiveRecording is given.
        seed = static_cast<std::uint32_t>(Random::next());
    }
    Random::seed(seed);

    // The speed must be known by now, since the title shows it, and the window must exist before
    // loadAssets() gives it an icon.
    openWindow();
    loadAssets();

    // Set before the game or the replay is made, as both take their comfort from it.
    comfort = {!settings.screenShake, settings.reducedFlashing};
    hooks.speedPercent = speed;
    hooks.pacing = settings.pacing;
    hooks.sayPacing = options.pacing.has_value();
    hooks.presentLogPath = PresentLog::pathFromEnvironment();
    if (watching) {
        watchReplay(watched->replay, watched->file, std::move(watched->timeline));
        if (watched->takeoverPass != 0) viewer->takeOverAt(watched->takeoverPass);
    } else {
        playOwnSession(options);
    }
    // Set for both kinds of session, because tryWaveAgain() can turn the player's own into a
    // watched replay.
    hooks.replayEnded = [this] { sayVerdict(); };
}

Session::~Session() {
    // The sounds and textures go first, while the audio device and the
    // window they were made with are still there.
    Assets::unloadAll();
    // Users go before what they use: the try before the replay whose game it records, the player's
    // recording before `game`, and the viewer before the replay it was made on.
    attempt.reset();
    recording.reset();
    viewer.reset();
    watch.reset();
    game.reset();
    icon.reset();
    window.reset();
}

int Session::run() {
    // The handler holds `this`, so it is in place only while the loop runs and the session ends,
    // and is taken out below.
    Shutdown::onLostDisplay([this] { keepOnLostDisplay(); });
    const int status = FrameLoop::run(*screen, game.get(), hooks);
    endSession();
    Shutdown::onLostDisplay({});
    // A replay that went astray says so, even closed before its end.
    if (viewer && viewer->mode() == ReplayViewer::Mode::Watching && !verdictSaid &&
        watch->player().desynchronised())
        sayVerdict();
    rememberSettings();
    return status;
}

void Session::openWindow() {
    // Paced by the frame loop's own deadlines: the window library's limit
    // loses every oversleep and runs the game about 1 % slow.
    window = std::make_unique<sf::RenderWindow>();
    icon = std::make_unique<sf::Image>();
    // Made over the window and the icon, which must therefore exist first. The icon is still empty
    // here; loadAssets() fills it.
    screen = std::make_unique<GameWindow>(*window, *icon);
    // A slower game is marked where the player sees it, never hidden.
    slower = speed != GameSpeed::full ? " (" + std::to_string(speed) + " % speed)" : "";
    screen->setTitle(std::string(watching ? "Quillmarsh replay" : "Quillmarsh") + slower);
    screen->open(settings.fullscreen, {settings.windowWidth, settings.windowHeight});
}

void Session::loadAssets() {
    // The float divisor matters: 70 / 100.f is 0.7, while whole-number division would make every
    // volume under 100 silent.
    Assets::setVolumeScales(settings.musicVolume / 100.f, settings.effectsVolume / 100.f);
    Assets::loadAll();
    if (!Assets::audioAvailable()) Console::error("No audio device: the game runs silent.");

    if (const sf::Texture* iconTexture = Assets::getTexture("icon.png")) {
        *icon = iconTexture->copyToImage();
        FrameLoop::setIcon(*window, *icon);
    }
}

void Session::watchReplay(const ReplayData& data, const std::string& path, ReplayTimeline moments) {
    sourceName = ReplayFile::sourceNameOf(path);
    watch = std::make_unique<SeekableReplay>(data, comfort);
    ReplayViewer::Tries tries;
    tries.begin = [this](std::uint64_t pass) { return beginTry(pass); };
    tries.end = [this] { endTry(); };
    viewer = std::make_unique<ReplayViewer>(*watch, std::move(moments), SnapshotDevices::instance(), hooks.message,
                                            tries);
    // A bare pointer for the loop; `viewer` keeps the ownership.
    hooks.viewer = viewer.get();
}

void Session::playOwnSession(const CommandLine::Options& options) {
    game = std::make_unique<Game>();
    game->noScreenShake = comfort.noScreenShake;
    game->reducedFlashing = comfort.reducedFlashing;
    if (options.noRecord) {
        game->input.devices = &SnapshotDevices::instance();
    } else {
        recording = std::make_unique<LiveRecording>(*game, seed, speed, replaysFolder, RecordsFile::defaultPath());
        recording->attach(hooks);
    }
    // Set without a recording too, so that F5 can answer why it does nothing.
    hooks.tryWaveAgain = [this] { tryWaveAgain(); };
}

bool Session::beginTry(std::uint64_t pass) {
    attempt = std::make_unique<LiveRecording>(watch->game(), watch->data(), pass, sourceName, watch->report(),
                                              replaysFolder);
    attempt->attach(hooks);
    screen->setTitle("Quillmarsh practice" + slower);
    return true;
}

void Session::endTry() {
    // Ending with no try under way is allowed and does nothing.
    if (!attempt) return;
    attempt->save();
    attempt->end();
    attempt.reset();
    LiveRecording::detach(hooks);
}

void Session::tryWaveAgain() {
    const std::string cannot = "Cannot try the wave again: ";
    if (!recording) return refuseTry(cannot + "this session is not recorded (--no-record).");
    // The run is saved and then read back from its file, so the takeover works on what the file
    // holds. saved() is asked before that path is loaded.
    recording->save();
    if (!recording->saved()) return refuseTry(cannot + "the run's replay was not saved.");
    recording->end();
    ReplayData ended;
    std::string error;
    if (!ReplayFile::load(recording->replayPath(), ended, error)) return refuseTry(error);
    ReplayTimeline moments = ReplayTimeline::of(ended);
    std::uint64_t lastWave = 0;
    // The wave to try is the last one begun at or before the last death: with starts at 100, 900
    // and 2000 and a death at 1500, it is 900. Without a death the replay's length is the limit.
    // The loop keeps the last match, so it counts on the starts being in ascending order.
    const std::uint64_t death = moments.deaths.empty() ? moments.passes : moments.deaths.back();
    for (const ReplayTimeline::WaveStart& start : moments.waveStarts)
        if (start.pass <= death) lastWave = start.pass;
    if (lastWave == 0) return refuseTry(cannot + "no wave began in this run.");
    // Detached but not destroyed: replayPath() is still needed below, and run() gave the loop a
    // bare pointer to `game`, which must stay alive until the loop returns.
    LiveRecording::detach(hooks);
    // The frame loop asks no more of it once a viewer plays.
    watchReplay(ended, recording->replayPath(), std::move(moments));
    viewer->takeOverAt(lastWave);
}

void Session::refuseTry(const std::string& line) { hooks.message.error(line); }

void Session::sayVerdict() {
    // finish() comes before the verdict is read, since run() can call this for a replay closed
    // before its end.
    watch->player().finish(watch->game());
    hooks.message.result(watch->player().verdict());
    verdictSaid = true;
}

void Session::keepOnLostDisplay() {
    // Without a recording in the hooks, or with a pass that cannot be closed, nothing is saved or
    // ended here.
    if (!hooks.saveRecording || !FrameLoop::closeCutPass(hooks)) return;
    hooks.saveRecording();
    endSession();
}

void Session::endSession() {
    // Both can be there at once after F5: the try, and the player's own recording that
    // tryWaveAgain() has already ended. end() must therefore bear a second call.
    if (attempt) attempt->end();
    if (recording) recording->end();
}

void Session::rememberSettings() {
    // Only what the player changed in this session is written back, so an
    // option given for one session does not stay.
    if (screen->isFullscreen() != settings.fullscreen ||
        screen->windowedSize() != sf::Vector2u(settings.windowWidth, settings.windowHeight)) {
        // The comparison is with `settings`, options included, but the copy starts from the file's
        // values. A session put in fullscreen by an option and closed that way, its window size
        // unchanged, matches and writes nothing; if the player left fullscreen, the new state is
        // written without the session's other options.
        Settings remembered = loaded.values;
        remembered.fullscreen = screen->isFullscreen();
        remembered.windowWidth = screen->windowedSize().x;
        remembered.windowHeight = screen->windowedSize().y;
        remembered.save(settingsPath);
    }
}
