// CPU, frame pacing, start-up time and memory of the game beside a bare
// window, in one run.
//
//   quillmarsh_cpu [--seconds N] [--runs R] [--modes bare,title,...]
//   quillmarsh_cpu --asset-sizes
//
// Each variant runs in a child process of its own (this program started
// again), all open at once: each opens the same 800x600 window, keeps the
// audio device open with a looping silent voice, and reports through a pipe
// when its first frame was presented. Then the variants take turns for R
// rounds: in its turn a child presents frames for N seconds and reports its
// CPU time (user + system) over them, its resident memory, and the time
// between presented frames. Turns of a few seconds let every variant meet the
// same drift of the machine's speed. The parent times start-up from just
// before it forks the child to the child's first display().
// Variants, paced as the game is (exact deadlines, one keyboard read a frame):
//   bare          clear + display only
//   title         the real start-up (window, Assets::loadAll, icon, Game), then
//                 the title screen, which reads every key and gamepad each frame
//   arena         the same start-up, then the game standing in the arena with
//                 the controls read from the real keyboard, nothing held
//   arena_fake    the arena with the controls bound to a fake keyboard: the
//                 game's own work without any keyboard read
//   bare_drawing  the bare window drawing one rectangle and one small sprite per
//                 frame: what any drawing costs under the software renderer
//                 (its shaders compiled on first use), with no game in it
// and as they were before, for comparison in the same run (the window
// library's frame limit, each key asked on its own):
//   bare_limit, title_limit, arena_limit
// A variant ending in @P is paced at P % of 60 frames a second, as the game
// is with --speed P: bare@50 and arena@50 present 30 frames a second.

#include "Assets.h"
#include "FrameLoop.h"
#include "FramePacer.h"
#include "Game.h"
#include "GameTestSupport.h"
#include "SnapshotDevices.h"

#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Event.hpp>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

double monotonicSeconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

double cpuSeconds(const rusage& u) {
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec +
           u.ru_stime.tv_usec * 1e-6;
}

rusage selfUsage() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u;
}

// What one child reports: its start-up once, then one turn of play at a time.
struct Startup {
    double startupMs = 0;
    double windowMs = 0, loadMs = 0, gameMs = 0;  // phases of start-up, from process start
    double firstRssMb = 0;
};
struct Result {
    double peakRssMb = 0;
    double playCpu = 0;  // user + system seconds over the turn's counted frames
    double frames = 0;
    double seconds = 0;                    // from the turn's first counted frame to its last
    double medianFrameMs = 0, p99FrameMs = 0;  // time between presented frames
};

double percentile(std::vector<double> v, double fraction) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(fraction * (v.size() - 1) + 0.5)];
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool writeLine(int fd, const char* line) {
    return write(fd, line, std::strlen(line)) == static_cast<ssize_t>(std::strlen(line));
}

// Opens the variant's window and stays open: after its start-up frames it
// plays a turn of N seconds each time the parent writes 'g' to `commands`,
// and ends at 'q' or when the parent goes away.
int runChild(const std::string& variant, double seconds, int reports, int commands) {
    const double t0 = monotonicSeconds();
    double windowAt = 0, loadAt = 0, gameAt = 0;
    const std::size_t at = variant.find('@');
    const int speed = at == std::string::npos ? 100 : std::atoi(variant.c_str() + at + 1);
    const std::string paced = variant.substr(0, at);
    const bool asBefore = endsWith(paced, "_limit");
    const std::string mode = asBefore ? paced.substr(0, paced.size() - 6) : paced;
    {
        sf::RenderWindow window(sf::VideoMode(800, 600, 32), "Quillmarsh", sf::Style::Default,
                                sf::ContextSettings());
        if (asBefore) window.setFramerateLimit(60 * speed / 100);
        window.setKeyRepeatEnabled(false);
        windowAt = monotonicSeconds();

        std::unique_ptr<sf::Image> icon;
        sf::Texture speck;
        if (mode == "bare_drawing") {
            sf::Image image;
            image.create(16, 16, sf::Color(245, 105, 4));
            speck.loadFromImage(image);
        }
        std::unique_ptr<Game> game;
        FakeDevices fake;
        if (mode != "bare" && mode != "bare_drawing") {
            Assets::loadAll();
            loadAt = monotonicSeconds();
            icon = std::make_unique<sf::Image>();
            if (const sf::Texture* iconTexture = Assets::getTexture("icon.png")) {
                *icon = iconTexture->copyToImage();
                FrameLoop::setIcon(window, *icon);
            }
            game = std::make_unique<Game>();
            if (mode != "title") skipTitle(*game, fake);
            if (mode == "arena") game->input.devices = &SnapshotDevices::instance();
            gameAt = monotonicSeconds();
        }

        // Keeps OpenAL's device open and mixing in every variant.
        std::vector<sf::Int16> zeros(44100, 0);
        sf::SoundBuffer silence;
        silence.loadFromSamples(zeros.data(), zeros.size(), 1, 44100);
        sf::Sound voice(silence);
        voice.setLoop(true);
        voice.play();

        FramePacer pacer(FramePacer::Clock::system(), speed);
        auto frame = [&] {
            if (game && !asBefore) game->input.devices->beginFrame();
            sf::Event event;
            while (window.pollEvent(event))
                if (event.type == sf::Event::Closed) window.close();
            if (game) game->update();
            window.clear(sf::Color(222, 238, 214, 255));
            if (game) game->draw(window);
            if (mode == "bare_drawing") {
                sf::RectangleShape block(sf::Vector2f(32, 32));
                block.setFillColor(sf::Color(78, 74, 78));
                window.draw(block);
                sf::Sprite sprite(speck);
                sprite.setPosition(100, 100);
                window.draw(sprite);
            }
            window.display();
            if (!asBefore) pacer.waitForNextFrame();
            return monotonicSeconds();
        };

        // The first frames are slow (shaders compiled on first use) and those
        // just after them are caught up: a second of them before any turn.
        const double firstAt = frame();
        const rusage atFirst = selfUsage();
        for (int i = 1; i < 60; ++i) frame();
        char line[512];
        std::snprintf(line, sizeof line, "%.9f %.9f %.9f %.9f %ld\n", firstAt, windowAt - t0,
                      loadAt ? loadAt - t0 : 0, gameAt ? gameAt - t0 : 0, atFirst.ru_maxrss);
        if (!writeLine(reports, line)) return 1;

        // A turn starts with a few frames left out, which wake the process
        // and its renderer threads after the wait.
        const int warmUp = 15;
        std::vector<double> presented;
        presented.reserve(static_cast<size_t>(seconds * 61) + 16);
        char command = 0;
        while (window.isOpen() && read(commands, &command, 1) == 1 && command == 'g') {
            pacer.restart();
            for (int i = 0; i < warmUp; ++i) frame();
            presented.assign(1, monotonicSeconds());
            const rusage atStart = selfUsage();
            while (presented.back() - presented.front() < seconds) presented.push_back(frame());
            const rusage atEnd = selfUsage();
            std::vector<double> intervals;
            for (size_t i = 1; i < presented.size(); ++i)
                intervals.push_back((presented[i] - presented[i - 1]) * 1000);
            std::snprintf(line, sizeof line, "%ld %.6f %ld %.6f %.4f %.4f\n", atEnd.ru_maxrss,
                          cpuSeconds(atEnd) - cpuSeconds(atStart),
                          static_cast<long>(intervals.size()), presented.back() - presented.front(),
                          percentile(intervals, 0.5), percentile(intervals, 0.99));
            if (!writeLine(reports, line)) return 1;
        }

        voice.stop();
        if (game) {
            Assets::unloadAll();
            game.reset();
        }
    }
    return 0;
}

// A variant's child process, open for the whole run.
class Child {
public:
    /// Starts the variant and waits for its start-up report.
    bool start(const std::string& variant, double seconds) {
        name = variant;
        int reportPipe[2], commandPipe[2];
        if (pipe(reportPipe) != 0 || pipe(commandPipe) != 0) return false;
        const double before = monotonicSeconds();
        pid = fork();
        if (pid == 0) {
            close(reportPipe[0]);
            close(commandPipe[1]);
            const std::string secs = std::to_string(seconds);
            const std::string out = std::to_string(reportPipe[1]);
            const std::string in = std::to_string(commandPipe[0]);
            execl("/proc/self/exe", "quillmarsh_cpu", "--child", variant.c_str(), secs.c_str(),
                  out.c_str(), in.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(reportPipe[1]);
        close(commandPipe[0]);
        reports = fdopen(reportPipe[0], "r");
        commands = commandPipe[1];
        char line[512];
        double firstAt, windowS, loadS, gameS;
        long rss;
        if (pid < 0 || !reports || !std::fgets(line, sizeof line, reports) ||
            std::sscanf(line, "%lf %lf %lf %lf %ld", &firstAt, &windowS, &loadS, &gameS, &rss) != 5)
            return false;
        startup.startupMs = (firstAt - before) * 1000;
        startup.windowMs = windowS * 1000;
        startup.loadMs = loadS * 1000;
        startup.gameMs = gameS * 1000;
        startup.firstRssMb = rss / 1024.0;
        return true;
    }

    /// Plays one turn and reads its report.
    bool play(Result& result) {
        char line[512];
        long rss, frames;
        if (write(commands, "g", 1) != 1 || !std::fgets(line, sizeof line, reports) ||
            std::sscanf(line, "%ld %lf %ld %lf %lf %lf", &rss, &result.playCpu, &frames,
                        &result.seconds, &result.medianFrameMs, &result.p99FrameMs) != 6)
            return false;
        result.peakRssMb = rss / 1024.0;
        result.frames = static_cast<double>(frames);
        return true;
    }

    /// Asks the child to close and waits for it; true if it ended well.
    bool finish() {
        if (pid <= 0) return false;
        if (write(commands, "q", 1) != 1) {}  // a child that is gone ends anyway
        close(commands);
        if (reports) std::fclose(reports);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string name;
    Startup startup;

private:
    pid_t pid = -1;
    FILE* reports = nullptr;
    int commands = -1;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Time and decoded size of each part of Assets::loadAll, in its order, with a
// window open as in the game.
int assetSizes() {
    const auto& pictures = Assets::pictureFiles;
    const auto& sounds = Assets::soundFiles;
    const auto& tracks = Assets::musicFiles;

    sf::RenderWindow window(sf::VideoMode(800, 600, 32), "Quillmarsh");
    double t = monotonicSeconds();
    auto lap = [&t](const char* what, double megabytes) {
        const double now = monotonicSeconds();
        std::printf("%-28s %8.1f ms %8.2f MB\n", what, (now - t) * 1000, megabytes);
        t = now;
    };
    double textureBytes = 0;
    for (const char* name : pictures) {
        Assets::loadTexture(name);
        if (const sf::Texture* texture = Assets::getTexture(name))
            textureBytes += 4.0 * texture->getSize().x * texture->getSize().y;
    }
    lap("25 textures (RGBA)", textureBytes / (1024 * 1024));
    Assets::loadFont(Assets::fontFile);
    lap("font", 0);
    {
        // Both variants of the comparison open the device: timed on its own.
        std::vector<sf::Int16> zeros(4410, 0);
        sf::SoundBuffer silence;
        silence.loadFromSamples(zeros.data(), zeros.size(), 1, 44100);
    }
    lap("audio device (OpenAL) opened", 0);
    for (const char* name : sounds) Assets::loadSoundBuffer(name);
    double soundBytes = 0;
    for (const char* name : sounds) {
        sf::SoundBuffer buffer;
        if (buffer.loadFromFile(std::string("sfx/") + name))
            soundBytes += buffer.getSampleCount() * sizeof(sf::Int16);
    }
    const double decodeTwice = monotonicSeconds() - t;
    t += decodeTwice / 2;  // the sizes were read by decoding every file a second time
    lap("15 sound buffers (decoded)", soundBytes / (1024 * 1024));
    for (const char* name : tracks) Assets::loadMusic(name);
    lap("4 music tracks (opened)", 0);
    std::printf("peak RSS %.1f MB\n", selfUsage().ru_maxrss / 1024.0);
    Assets::unloadAll();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2], std::atof(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    if (argc == 2 && std::strcmp(argv[1], "--asset-sizes") == 0) return assetSizes();

    double seconds = 5;
    int runs = 12;
    std::vector<std::string> modes = {"bare_limit", "bare",  "title_limit",
                                      "title",      "arena_limit", "arena"};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--seconds") seconds = std::atof(argv[i + 1]);
        if (option == "--runs") runs = std::atoi(argv[i + 1]);
        if (option == "--modes") {
            modes.clear();
            std::stringstream list(argv[i + 1]);
            for (std::string m; std::getline(list, m, ',');) modes.push_back(m);
        }
    }

    // Every variant's window stays open, and the variants take turns, one
    // each per round: the machine's speed drifts over minutes, and short turns
    // let every variant meet the same drift.
    std::vector<Child> children(modes.size());
    std::printf("%-13s %10s %8s %8s %8s %8s\n", "variant", "startup_ms", "window", "load", "game",
                "rss1_MB");
    for (size_t m = 0; m < modes.size(); ++m) {
        if (!children[m].start(modes[m], seconds)) {
            std::printf("%s: the child failed to start\n", modes[m].c_str());
            return 1;
        }
        const Startup& s = children[m].startup;
        std::printf("%-13s %10.1f %8.1f %8.1f %8.1f %8.1f\n", modes[m].c_str(), s.startupMs,
                    s.windowMs, s.loadMs, s.gameMs, s.firstRssMb);
        std::fflush(stdout);
    }

    std::vector<std::vector<Result>> results(modes.size());
    std::printf("\n%-13s %3s %8s %8s %7s %8s %7s %7s %12s\n", "variant", "run", "peak_MB", "cpu_s",
                "frames", "fps", "med_ms", "p99_ms", "cpu_ms/frame");
    for (int run = 1; run <= runs; ++run) {
        for (size_t m = 0; m < modes.size(); ++m) {
            Result r;
            if (!children[m].play(r)) {
                std::printf("%s: the child failed\n", modes[m].c_str());
                return 1;
            }
            results[m].push_back(r);
            std::printf("%-13s %3d %8.1f %8.3f %7.0f %8.3f %7.2f %7.2f %12.3f\n", modes[m].c_str(),
                        run, r.peakRssMb, r.playCpu, r.frames, r.frames / r.seconds,
                        r.medianFrameMs, r.p99FrameMs, r.playCpu * 1000 / r.frames);
            std::fflush(stdout);
        }
    }
    bool ended = true;
    for (Child& child : children) ended = child.finish() && ended;

    // Each variant's CPU a frame is set against the bare window paced the same
    // way (and at the same speed) in the same round, and the median of those
    // ratios is shown.
    auto bareOf = [](const std::string& mode) {
        const std::size_t at = mode.find('@');
        const std::string speed = at == std::string::npos ? "" : mode.substr(at);
        return (endsWith(mode.substr(0, at), "_limit") ? "bare_limit" : "bare") + speed;
    };
    auto pick = [&](size_t m, auto field) {
        std::vector<double> v;
        for (const Result& r : results[m]) v.push_back(field(r));
        return median(v);
    };
    auto perFrame = [](const Result& r) { return r.playCpu * 1000 / r.frames; };
    auto perBare = [&](size_t m, double* low, double* high) {
        std::vector<double> v;
        for (size_t b = 0; b < modes.size(); ++b) {
            if (modes[b] != bareOf(modes[m])) continue;
            for (size_t run = 0; run < results[m].size(); ++run)
                if (results[b][run].playCpu > 0)
                    v.push_back(perFrame(results[m][run]) / perFrame(results[b][run]));
        }
        if (v.empty()) return 0.0;
        *low = percentile(v, 0.25);
        *high = percentile(v, 0.75);
        return median(v);
    };
    std::printf("\nmedians over %d rounds of %.0f s a variant (cpu/bare: median of the rounds' "
                "ratios, and their quartiles):\n",
                runs, seconds);
    std::printf("%-13s %10s %9s %9s %16s %9s %8s %7s %12s\n", "variant", "startup_ms", "rss1_MB",
                "peak_MB", "cpu/bare", "fps", "med_ms", "p99_ms", "cpu_ms/frame");
    for (size_t m = 0; m < modes.size(); ++m) {
        double low = 0, high = 0;
        const double ratio = perBare(m, &low, &high);
        char spread[64];
        std::snprintf(spread, sizeof spread, "%.2f (%.2f-%.2f)", ratio, low, high);
        std::printf("%-13s %10.1f %9.1f %9.1f %16s %9.3f %8.2f %7.2f %12.3f\n", modes[m].c_str(),
                    children[m].startup.startupMs, children[m].startup.firstRssMb,
                    pick(m, [](const Result& r) { return r.peakRssMb; }), spread,
                    pick(m, [](const Result& r) { return r.frames / r.seconds; }),
                    pick(m, [](const Result& r) { return r.medianFrameMs; }),
                    pick(m, [](const Result& r) { return r.p99FrameMs; }), pick(m, perFrame));
    }
    return ended ? 0 : 1;
}
