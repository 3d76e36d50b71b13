#include "VideoExport.h"

#include "Assets.h"
#include "CommandLine.h"
#include "Console.h"
#include "EncoderModule.h"
#include "ExportProgress.h"
#include "Game.h"
#include "GamePass.h"
#include "GameWindow.h"
#include "Platform.h"
#include "PlayTime.h"
#include "Random.h"
#include "ReplayFile.h"
#include "PlaybackDevices.h"
#include "Settings.h"
#include "Shutdown.h"
#include "SoundMix.h"
#include "UserFiles.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Sleep.hpp>
#include <SFML/Window/Event.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace VideoExport {

namespace {

const unsigned kWidth = 400, kHeight = 300;

bool endsWithWebm(const std::string& output) {
    // A shorter name would make the unsigned size() - 5 below wrap round.
    if (output.size() < 5) return false;
    std::string tail = output.substr(output.size() - 5);
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return tail == ".webm";
}

// The file name of `path` without its folder and its last extension.
std::string stemOf(const std::string& path) {
    // Without a slash find_last_of() gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    // A leading dot is part of the name, not an extension: ".run" stays as it is, while
    // "run.1.rep" becomes "run.1".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// The temporary file the video is written to; removed unless it became the video.
struct Temporary {
    std::string path;
    ~Temporary() { remove(); }
    void remove() const {
        if (!path.empty()) Platform::remove(path);
    }
};

// Flushes the finished file to the disk and gives it its name: replacing
// what is there only when the player said so.
bool putInPlace(Temporary& temporary, const std::string& output, bool overwrite, std::string& error) {
    const int fd = Platform::openToRead(temporary.path);
    if (fd < 0 || !Platform::flush(fd)) {
        error = std::string("could not flush the video to the disk: ") + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::close(fd);
    const bool placed = overwrite ? Platform::replace(temporary.path, output)
                                  : Platform::moveWithoutReplacing(temporary.path, output);
    if (!placed) {
        const std::string shown = Platform::shownPath(output);
        error = errno == EEXIST ? shown + " appeared while the video was being made (--overwrite replaces it)"
                                : "could not name the video " + shown + ": " + std::strerror(errno);
        return false;
    }
    temporary.path.clear();
    UserFiles::flushFolderOf(output);
    return true;
}

// The window while a video is made: the pass just drawn, a bar of how far
// the export has come, and at the end where the file is.
class ExportWindow {
public:
    // Opens at the settings' window size, never fullscreen.
    explicit ExportWindow(const Settings& settings)
        : renderWindow(std::make_unique<sf::RenderWindow>()), screen(*renderWindow, icon) {
        screen.setTitle("Quillmarsh (exporting a video)");
        screen.open(false, {settings.windowWidth, settings.windowHeight});
    }

    // At most thirty pictures a second: the window is there to watch, and
    // every one it shows costs the export time.
    void show(const sf::Texture& picture, double fraction) {
        const auto now = std::chrono::steady_clock::now();
        // A picture that comes too soon is dropped, not waited for, so the export is not slowed to
        // the window's pace.
        if (now - lastShown < std::chrono::milliseconds(33)) return;
        lastShown = now;
        begin();
        sf::RenderWindow& window = screen.renderWindow();
        window.draw(sf::Sprite(picture));
        // The bar lies along the bottom edge in picture units: a fraction of 0.5 makes it 200
        // wide, from y 297 to 300.
        sf::RectangleShape bar({static_cast<float>(kWidth) * static_cast<float>(fraction), 3.f});
        bar.setPosition(0, kHeight - 3.f);
        bar.setFillColor(sf::Color(245, 105, 4));
        window.draw(bar);
        window.display();
    }

    // Lines of text on the paper colour, kept until the next picture.
    void say(const std::string& text) {
        begin();
        // Without a font the window shows just the cleared background.
        if (const sf::Font* font = Assets::getDefaultFont()) {
            sf::Text lines(text, *font, 8);
            lines.setFillColor(sf::Color(78, 74, 78));
            lines.setPosition(8, 8);
            screen.renderWindow().draw(lines);
        }
        screen.renderWindow().display();
    }

    // Reads the window's events; false once it was asked to close.
    bool stillOpen(bool untilKey = false) {
        sf::RenderWindow& window = screen.renderWindow();
        sf::Event event;
        // Closing the window inside the loop also ends it, so no event is polled from a closed
        // window.
        while (window.isOpen() && window.pollEvent(event)) {
            if (event.type == sf::Event::Closed || (untilKey && event.type == sf::Event::KeyPressed))
                window.close();
            else if (event.type == sf::Event::Resized)
                screen.onResized(event.size.width, event.size.height);
        }
        return window.isOpen();
    }

    bool isOpen() const { return renderWindow->isOpen(); }

    // Destroys the window, once the game and its assets are gone and before
    // the picture drawn for the video is.
    void close() { renderWindow.reset(); }

private:
    void begin() {
        screen.clear();
        // Drawing is in 400x300 picture units whatever the window's size; the viewport is fetched
        // again for each picture, since the window may have been resized in between.
        sf::View view(sf::FloatRect(0, 0, kWidth, kHeight));
        view.setViewport(screen.pictureViewport());
        screen.renderWindow().setView(view);
    }

    std::unique_ptr<sf::RenderWindow> renderWindow;
    sf::Image icon;
    GameWindow screen;
    std::chrono::steady_clock::time_point lastShown;
};

// Long paths wrapped for the window's small font.
std::string wrapped(const std::string& text, std::size_t width = 70) {
    std::string out;
    // Cuts at fixed widths, not at words: 150 characters become lines of 70, 70 and 10, each ended
    // by a newline.
    for (std::size_t at = 0; at < text.size(); at += width) out += text.substr(at, width) + "\n";
    return out;
}

int stoppedStatus() {
    // A signal that ends a game session well ends an export without a file.
    const int status = Shutdown::exitStatus(1);
    // SIGTERM and SIGHUP arrive here as 0 and become 1; the 130 of SIGINT and the 1 for no signal
    // pass through.
    return status == 0 ? 1 : status;
}

// Says `line` and that no video was written; returns `failure`, the status.
int failed(int failure, const std::string& line) {
    Console::error(line + "; no video was written");
    return failure;
}

// The encoder of the installed FFmpeg, asked before any work for what
// `format` needs; null, having said why, without it.
std::unique_ptr<VideoEncoding> encoderFor(VideoEncoding::Format format) {
    std::string error;
    std::unique_ptr<VideoEncoding> encoder = EncoderModule::make(error);
    if (!encoder) {
        failed(1, error);
        return nullptr;
    }
    const std::string missing = encoder->missing(format);
    if (!missing.empty()) {
        Console::error("the installed FFmpeg has no '" + missing + "' encoder, which a " +
                       (format == VideoEncoding::Format::Mp4 ? ".mp4" : ".webm") + " video needs");
        return nullptr;
    }
    return encoder;
}

// The replay read and the segment of it --from and --to choose: -1 to go
// on, or the exit status, said.
int loadReplay(const CommandLine::Options& options, const std::string& replayFile, ReplayData& replay,
               Segment& segment) {
    std::string error;
    if (!ReplayFile::load(replayFile, replay, error)) {
        Console::error(error);
        return 2;
    }
    const int speed = replay.speedPercent;
    const std::uint64_t passCount = replay.passCount();
    segment = segmentOf(options.fromMicroseconds, options.toMicroseconds, passCount, speed);
    if (segment.first == segment.end) {
        Console::error("the replay is " + PlayTime::clock(PlayTime::secondsOf(passCount, speed)) +
                       " long: no pass of it is at or after --from and before --to");
        return 2;
    }
    return -1;
}

// Where the video goes (in the videos folder, a name not yet taken, for
// `videos`), and the temporary file beside it that it is written to. False,
// having said why, when it cannot go there.
bool prepareOutput(const CommandLine::Options& options, const std::string& replayFile, std::string& output,
                   Temporary& temporary) {
    std::string error;
    output = options.videoFile;
    if (options.videoFile == CommandLine::kVideosFolderWord) {
        const std::string folder = UserFiles::videosFolder();
        if (folder.empty() || !UserFiles::makeFolders(folder, error)) {
            Console::error("no videos folder to write in" + (folder.empty() ? "" : ": " + error));
            return false;
        }
        output = UserFiles::unusedPath(folder + "/" + stemOf(replayFile), ".mp4");
    }
    if (!options.overwrite && Platform::factsOf(output, false).kind != Platform::Kind::Missing) {
        Console::error(Platform::shownPath(output) + " already exists (--overwrite replaces it)");
        return false;
    }
    const int fd = UserFiles::makeTemporary(output, temporary.path);
    if (fd < 0) {
        Console::error("cannot write the video in " + Platform::shownPath(UserFiles::folderOf(output)) + ": " +
                       std::strerror(errno));
        return false;
    }
    // A video is for sharing: readable by others as the player's umask allows,
    // where the temporary file began private.
    Platform::sharedAsUmaskAllows(fd);
    ::close(fd);
    return true;
}

// The game at the replay's first pass, with the comfort options of the
// command line or the settings.
std::unique_ptr<Game> gameOf(const ReplayData& replay, const CommandLine::Options& options,
                             const Settings& settings) {
    Random::seed(replay.seed);
    auto game = std::make_unique<Game>();
    game->noScreenShake = options.noShake || !settings.screenShake;
    game->reducedFlashing = options.reduceFlashing || settings.reducedFlashing;
    return game;
}

// The encoder opened on the temporary file, one frame a pass, and the
// picture the passes are drawn in made: 0, or the status of what failed.
int openEncoder(VideoEncoding& encoder, const std::string& path, VideoEncoding::Format format, int scale,
                int speed, sf::RenderTexture& picture) {
    VideoEncoding::Stream stream;
    stream.scale = scale;
    stream.framesPerSecondNum = static_cast<int>(PlayTime::passesPerSecond(speed));  // whole at every speed
    stream.framesPerSecondDen = 1;
    stream.sampleRate = SoundMix::sampleRate;
    std::string error;
    if (!encoder.open(path, format, stream, error)) return failed(1, error);
    if (!picture.create(kWidth, kHeight)) return failed(1, "could not make the picture to draw the passes in");
    return 0;
}

// The replay's passes played, each drawn and mixed, those of the segment
// handed to the encoder, until the replay ends or the export fails or is
// stopped (`status` then holds why).
struct PassEncoding {
    PassEncoding(PlaybackDevices& player, Game& game, VideoEncoding& encoder, Segment segment,
                 sf::RenderTexture& picture, SoundMix& mix, ExportWindow& view, ExportProgress& progress,
                 int& status)
        : player(player), game(&game), encoder(&encoder), segment(segment), picture(picture), mix(mix), view(view),
          progress(progress), status(status) {}

    PlaybackDevices& player;
    Game* game;
    VideoEncoding* encoder;
    Segment segment;
    sf::RenderTexture& picture;
    SoundMix& mix;
    ExportWindow& view;
    ExportProgress& progress;
    int& status;
    std::string error;
    std::uint64_t framesDone = 0;

    void fail(int failure, const std::string& line) { status = failed(failure, line); }
    void encodePasses();
};

void PassEncoding::encodePasses() {
    GamePass pass;
    pass.player = &player;
    const GamePass::Paint paintFrame = [&] {
        picture.clear(GameWindow::paper);
        game->draw(picture);
        picture.display();
    };
    const GamePass::Paint unpainted;
    while (status == 0) {
        // Every pass is drawn, as drawing takes random numbers; only those of
        // the video are painted. Their sound is mixed all the same: a
        // segment's sound goes on from what came before it.
        const std::uint64_t index = player.pass();  // of the pass to play, from 0
        const bool inVideo = index >= segment.first && index < segment.end;
        game->view.setViewport(sf::FloatRect(0, 0, 1, 1));
        if (!pass.play(*game, true, inVideo ? paintFrame : unpainted)) break;
        const std::vector<float>& sound = mix.mixPass();
        if (player.desynchronised()) break;
        if (inVideo) {
            const sf::Image frame = picture.getTexture().copyToImage();
            if (!encoder->addFrame(frame.getPixelsPtr(), error) ||
                !encoder->addSound(sound.data(), sound.size(), error)) {
                fail(1, error);
                break;
            }
            ++framesDone;
        }
        progress.update(player.pass());
        view.show(picture.getTexture(), progress.fraction());
        if (!view.stillOpen() || Shutdown::requested()) {
            progress.finish();
            fail(Shutdown::requested() ? stoppedStatus() : 1, "the export was stopped");
        }
    }
    progress.finish();
}

// The replay's end: 0 when it played back as recorded, else its verdict said
// and the status of a video that would show another run.
int verdictOf(PlaybackDevices& player, const Game& game) {
    if (player.finish(game)) return 0;
    Console::result(player.verdict());
    return failed(1, "the replay does not play back as it was recorded, so a video of it would show another run");
}

// Where the video went, and how long it is.
void tellWhereItWent(const std::string& output, std::uint64_t frames, int speed,
                     const CommandLine::Options& options, ExportWindow& view) {
    const std::string shown = Platform::shownPath(output);
    Console::result("Video saved: " + shown + " (" + std::to_string(frames) + " frames, " +
                    PlayTime::clock(PlayTime::secondsOf(frames, speed)) + ")");
    // Started from the desktop, with no terminal to read the line above,
    // the player reads where the file went in the window, until a key or
    // closing it.
    if (options.videoFile == CommandLine::kVideosFolderWord && view.isOpen() && !Platform::outputIsTerminal()) {
        view.say("The video is saved as\n" + wrapped(Assets::drawableText(shown)) + "\nPress any key to close.");
        while (view.stillOpen(true) && !Shutdown::requested()) sf::sleep(sf::milliseconds(50));
    }
}

}  // namespace

Segment segmentOf(std::int64_t fromMicroseconds, std::optional<std::int64_t> toMicroseconds,
                  std::uint64_t passCount, int speedPercent) {
    Segment segment;
    segment.first = std::min(PlayTime::firstPassAt(fromMicroseconds, speedPercent), passCount);
    segment.end = toMicroseconds ? std::min(PlayTime::firstPassAt(*toMicroseconds, speedPercent), passCount) : passCount;
    segment.end = std::max(segment.end, segment.first);
    return segment;
}

VideoEncoding::Format formatOf(const std::string& output) {
    return endsWithWebm(output) ? VideoEncoding::Format::WebM : VideoEncoding::Format::Mp4;
}

int run(const CommandLine::Options& options, const std::string& replayFile) {
    const VideoEncoding::Format format = formatOf(options.videoFile);
    std::string error;
    const std::unique_ptr<VideoEncoding> encoder = encoderFor(format);
    if (!encoder) return 1;
    ReplayData replay;
    Segment segment;
    const int unplayable = loadReplay(options, replayFile, replay, segment);
    if (unplayable >= 0) return unplayable;
    std::string output;
    Temporary temporary;
    if (!prepareOutput(options, replayFile, output, temporary)) return 1;

    if (!GameWindow::displayAvailable()) {
        Console::error("no graphical display to open the window on (is DISPLAY set?)");
        return 1;
    }
    // A lost display ends the process from Xlib's handler, past every destructor.
    Shutdown::onLostDisplay([&temporary] { temporary.remove(); });
    const Settings::Loaded loaded = Settings::load(Settings::defaultPath());
    ExportWindow view(loaded.values);

    SoundMix mix(replay.speedPercent);
    Assets::useOfflineMix(&mix);
    Assets::loadAll();
    std::unique_ptr<Game> game = gameOf(replay, options, loaded.values);
    PlaybackDevices player(replay);
    game->input.devices = &player;

    sf::RenderTexture picture;
    int status = openEncoder(*encoder, temporary.path, format, options.videoScale, replay.speedPercent, picture);
    ExportProgress progress(replay.passCount(), PlayTime::passesPerSecond(replay.speedPercent),
                            ::isatty(STDOUT_FILENO));
    progress.update(0);
    PassEncoding passes(player, *game, *encoder, segment, picture, mix, view, progress, status);
    passes.encodePasses();

    if (status == 0) status = verdictOf(player, *game);
    if (status == 0 && !encoder->finish(error)) status = failed(1, error);
    if (status == 0 && !putInPlace(temporary, output, options.overwrite, error)) status = failed(1, error);
    if (status == 0) tellWhereItWent(output, passes.framesDone, replay.speedPercent, options, view);

    Shutdown::onLostDisplay({});
    Assets::unloadAll();
    Assets::useOfflineMix(nullptr);
    game.reset();
    view.close();
    return status;
}

}  // namespace VideoExport
