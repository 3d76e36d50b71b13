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
    if (output.size() < 5) return false;
    std::string tail = output.substr(output.size() - 5);
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return tail == ".webm";
}

// The file name of `path` without its folder and its last extension.
std::string stemOf(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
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
    explicit ExportWindow(GameWindow& screen) : screen(screen) {}

    // At most thirty pictures a second: the window is there to watch, and
    // every one it shows costs the export time.
    void show(const sf::Texture& picture, double fraction) {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastShown < std::chrono::milliseconds(33)) return;
        lastShown = now;
        begin();
        sf::RenderWindow& window = screen.renderWindow();
        window.draw(sf::Sprite(picture));
        sf::RectangleShape bar({static_cast<float>(kWidth) * static_cast<float>(fraction), 3.f});
        bar.setPosition(0, kHeight - 3.f);
        bar.setFillColor(sf::Color(245, 105, 4));
        window.draw(bar);
        window.display();
    }

    // Lines of text on the paper colour, kept until the next picture.
    void say(const std::string& text) {
        begin();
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
        while (window.isOpen() && window.pollEvent(event)) {
            if (event.type == sf::Event::Closed || (untilKey && event.type == sf::Event::KeyPressed))
                window.close();
            else if (event.type == sf::Event::Resized)
                screen.onResized(event.size.width, event.size.height);
        }
        return window.isOpen();
    }

private:
    void begin() {
        screen.clear();
        sf::View view(sf::FloatRect(0, 0, kWidth, kHeight));
        view.setViewport(screen.pictureViewport());
        screen.renderWindow().setView(view);
    }

    GameWindow& screen;
    std::chrono::steady_clock::time_point lastShown;
};

// Long paths wrapped for the window's small font.
std::string wrapped(const std::string& text, std::size_t width = 70) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); at += width) out += text.substr(at, width) + "\n";
    return out;
}

int stoppedStatus() {
    // A signal that ends a game session well ends an export without a file.
    const int status = Shutdown::exitStatus(1);
    return status == 0 ? 1 : status;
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
    const bool toVideosFolder = options.videoFile == CommandLine::kVideosFolderWord;
    const VideoEncoding::Format format = formatOf(options.videoFile);
    std::string error;
    const std::unique_ptr<VideoEncoding> encoder = EncoderModule::make(error);
    if (!encoder) {
        Console::error(error + "; no video was written");
        return 1;
    }
    const std::string missing = encoder->missing(format);
    if (!missing.empty()) {
        Console::error("the installed FFmpeg has no '" + missing + "' encoder, which a " +
                       (format == VideoEncoding::Format::Mp4 ? ".mp4" : ".webm") + " video needs");
        return 1;
    }

    ReplayData replay;
    if (!ReplayFile::load(replayFile, replay, error)) {
        Console::error(error);
        return 2;
    }
    const int speed = replay.speedPercent;
    const double passesPerSecond = PlayTime::passesPerSecond(speed);
    const std::uint64_t passCount = replay.passCount();
    const Segment segment = segmentOf(options.fromMicroseconds, options.toMicroseconds, passCount, speed);
    if (segment.first == segment.end) {
        Console::error("the replay is " + PlayTime::clock(PlayTime::secondsOf(passCount, speed)) +
                       " long: no pass of it is at or after --from and before --to");
        return 2;
    }

    std::string output = options.videoFile;
    if (toVideosFolder) {
        const std::string folder = UserFiles::videosFolder();
        if (folder.empty() || !UserFiles::makeFolders(folder, error)) {
            Console::error("no videos folder to write in" + (folder.empty() ? "" : ": " + error));
            return 1;
        }
        output = UserFiles::unusedPath(folder + "/" + stemOf(replayFile), ".mp4");
    }
    if (!options.overwrite && Platform::factsOf(output, false).kind != Platform::Kind::Missing) {
        Console::error(Platform::shownPath(output) + " already exists (--overwrite replaces it)");
        return 1;
    }
    Temporary temporary;
    const int fd = UserFiles::makeTemporary(output, temporary.path);
    if (fd < 0) {
        Console::error("cannot write the video in " + Platform::shownPath(UserFiles::folderOf(output)) + ": " +
                       std::strerror(errno));
        return 1;
    }
    // A video is for sharing: readable by others as the player's umask allows,
    // where the temporary file began private.
    Platform::sharedAsUmaskAllows(fd);
    ::close(fd);

    if (!GameWindow::displayAvailable()) {
        Console::error("no graphical display to open the window on (is DISPLAY set?)");
        return 1;
    }
    // A lost display ends the process from Xlib's handler, past every destructor.
    Shutdown::onLostDisplay([&temporary] { temporary.remove(); });
    const Settings::Loaded loaded = Settings::load(Settings::defaultPath());
    auto window = std::make_unique<sf::RenderWindow>();
    sf::Image icon;
    GameWindow screen(*window, icon);
    screen.setTitle("Quillmarsh (exporting a video)");
    screen.open(false, {loaded.values.windowWidth, loaded.values.windowHeight});

    SoundMix mix(speed);
    Assets::useOfflineMix(&mix);
    Assets::loadAll();
    Random::seed(replay.seed);
    auto game = std::make_unique<Game>();
    game->noScreenShake = options.noShake || !loaded.values.screenShake;
    game->reducedFlashing = options.reduceFlashing || loaded.values.reducedFlashing;
    PlaybackDevices player(replay);
    game->input.devices = &player;

    int status = 0;
    auto fail = [&](int failure, const std::string& line) {
        Console::error(line + "; no video was written");
        status = failure;
    };

    VideoEncoding::Stream stream;
    stream.scale = options.videoScale;
    stream.framesPerSecondNum = static_cast<int>(PlayTime::passesPerSecond(speed));  // whole at every speed
    stream.framesPerSecondDen = 1;
    stream.sampleRate = SoundMix::sampleRate;
    sf::RenderTexture picture;
    if (!encoder->open(temporary.path, format, stream, error)) fail(1, error);
    else if (!picture.create(kWidth, kHeight)) fail(1, "could not make the picture to draw the passes in");

    ExportWindow view(screen);
    ExportProgress progress(passCount, passesPerSecond, ::isatty(STDOUT_FILENO));
    progress.update(0);
    std::uint64_t framesDone = 0;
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

    if (status == 0 && !player.finish(*game)) {
        Console::result(player.verdict());
        fail(1, "the replay does not play back as it was recorded, so a video of it would show another run");
    }
    if (status == 0 && !encoder->finish(error)) fail(1, error);
    if (status == 0 && !putInPlace(temporary, output, options.overwrite, error)) fail(1, error);
    if (status == 0) {
        const std::string shown = Platform::shownPath(output);
        Console::result("Video saved: " + shown + " (" + std::to_string(framesDone) + " frames, " +
                        PlayTime::clock(PlayTime::secondsOf(framesDone, speed)) + ")");
        // Started from the desktop, with no terminal to read the line above,
        // the player reads where the file went in the window, until a key or
        // closing it.
        if (toVideosFolder && window->isOpen() && !Platform::outputIsTerminal()) {
            view.say("The video is saved as\n" + wrapped(Assets::drawableText(shown)) + "\nPress any key to close.");
            while (view.stillOpen(true) && !Shutdown::requested()) sf::sleep(sf::milliseconds(50));
        }
    }

    Shutdown::onLostDisplay({});
    Assets::unloadAll();
    Assets::useOfflineMix(nullptr);
    game.reset();
    window.reset();
    return status;
}

}  // namespace VideoExport
