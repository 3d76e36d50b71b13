// CPU, frame pacing, start-up time and memory of the game beside a bare
// window, in one run.
//
//   quillmarsh_cpu [--seconds N] [--runs R] [--modes bare,title,...]
//   quillmarsh_cpu --asset-sizes
//
// Each variant runs in a child process of its own (this program started
// again), one after the other: it opens the same 800x600 window, keeps the
// audio device open with a looping silent voice, presents frames for N seconds
// after the first one and reports, through a pipe, when its first frame was
// presented, its CPU time (user + system) from then to the end, its resident
// memory, and the time between presented frames. The parent times start-up
// from just before it forks the child to the child's first display().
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

#include "Assets.h"
#include "Devices.h"
#include "FrameLoop.h"
#include "FramePacer.h"
#include "Game.h"
#include "GameTestSupport.h"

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

// What one child reports.
struct Result {
    double startupMs = 0;
    double windowMs = 0, loadMs = 0, gameMs = 0;  // phases of start-up, from process start
    double firstRssMb = 0, peakRssMb = 0;
    double playCpu = 0;  // user + system seconds after the first frame
    double frames = 0;
    double seconds = 0;                    // from the first presented frame to the last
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

int runChild(const std::string& variant, double seconds, int fd) {
    const double t0 = monotonicSeconds();
    double windowAt = 0, loadAt = 0, gameAt = 0;
    const bool asBefore = endsWith(variant, "_limit");
    const std::string mode = asBefore ? variant.substr(0, variant.size() - 6) : variant;
    {
        sf::RenderWindow window(sf::VideoMode(800, 600, 32), "Quillmarsh", sf::Style::Default,
                                sf::ContextSettings());
        if (asBefore) window.setFramerateLimit(60);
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
            if (mode == "arena") game->input.devices = &Devices::system();
            gameAt = monotonicSeconds();
        }

        // Keeps OpenAL's device open and mixing in every variant.
        std::vector<sf::Int16> zeros(44100, 0);
        sf::SoundBuffer silence;
        silence.loadFromSamples(zeros.data(), zeros.size(), 1, 44100);
        sf::Sound voice(silence);
        voice.setLoop(true);
        voice.play();

        // Pacing and CPU are judged from the second second on: the first
        // frames are slow (shaders compiled on first use) and those just after
        // them are caught up.
        const size_t settled = 60;
        double firstAt = 0;
        rusage atSettled{};
        size_t frames = 0;
        std::vector<double> presented;
        presented.reserve(static_cast<size_t>(seconds * 61) + 16);
        FramePacer pacer;
        while (window.isOpen()) {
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
            if (frames == 0) firstAt = monotonicSeconds();
            if (!asBefore) pacer.waitForNextFrame();
            presented.push_back(monotonicSeconds());
            if (frames == settled) atSettled = selfUsage();
            ++frames;
            if (frames > settled + 1 && monotonicSeconds() - firstAt >= seconds) break;
        }
        const rusage atEnd = selfUsage();
        std::vector<double> intervals;
        for (size_t i = settled + 1; i < presented.size(); ++i)
            intervals.push_back((presented[i] - presented[i - 1]) * 1000);
        const double pacedSeconds = presented.back() - presented[settled];

        char line[512];
        std::snprintf(line, sizeof line, "%.9f %.9f %.9f %.9f %ld %ld %.6f %ld %.6f %.4f %.4f\n",
                      firstAt, windowAt - t0, loadAt ? loadAt - t0 : 0, gameAt ? gameAt - t0 : 0,
                      atSettled.ru_maxrss, atEnd.ru_maxrss, cpuSeconds(atEnd) - cpuSeconds(atSettled),
                      static_cast<long>(intervals.size()), pacedSeconds, percentile(intervals, 0.5),
                      percentile(intervals, 0.99));
        if (write(fd, line, std::strlen(line)) < 0) return 1;
        close(fd);

        voice.stop();
        if (game) {
            Assets::unloadAll();
            game.reset();
        }
    }
    return 0;
}

bool spawn(const std::string& mode, double seconds, Result& result) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const double before = monotonicSeconds();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string secs = std::to_string(seconds);
        const std::string fd = std::to_string(fds[1]);
        execl("/proc/self/exe", "quillmarsh_cpu", "--child", mode.c_str(), secs.c_str(),
              fd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    rusage total;
    wait4(pid, &status, 0, &total);

    std::istringstream in(text);
    double firstAt, windowS, loadS, gameS, cpu, wall, medianMs, p99Ms;
    long rssFirst, rssEnd, frames;
    if (!(in >> firstAt >> windowS >> loadS >> gameS >> rssFirst >> rssEnd >> cpu >> frames >>
          wall >> medianMs >> p99Ms))
        return false;
    result.startupMs = (firstAt - before) * 1000;
    result.windowMs = windowS * 1000;
    result.loadMs = loadS * 1000;
    result.gameMs = gameS * 1000;
    result.firstRssMb = rssFirst / 1024.0;
    result.peakRssMb = std::max(rssEnd, total.ru_maxrss) / 1024.0;
    result.playCpu = cpu;
    result.frames = static_cast<double>(frames);
    result.seconds = wall;
    result.medianFrameMs = medianMs;
    result.p99FrameMs = p99Ms;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2], std::atof(argv[3]), std::atoi(argv[4]));
    if (argc == 2 && std::strcmp(argv[1], "--asset-sizes") == 0) return assetSizes();

    double seconds = 10;
    int runs = 3;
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

    std::vector<std::vector<Result>> results(modes.size());
    std::printf("%-13s %3s %10s %8s %8s %8s %8s %8s %8s %7s %8s %7s %7s\n", "variant", "run",
                "startup_ms", "window", "load", "game", "rss1_MB", "peak_MB", "cpu_s", "frames",
                "fps", "med_ms", "p99_ms");
    for (int run = 1; run <= runs; ++run) {
        for (size_t m = 0; m < modes.size(); ++m) {
            Result r;
            if (!spawn(modes[m], seconds, r)) {
                std::printf("%s: the child failed\n", modes[m].c_str());
                return 1;
            }
            results[m].push_back(r);
            std::printf("%-13s %3d %10.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.3f %7.0f %8.3f %7.2f %7.2f\n",
                        modes[m].c_str(), run, r.startupMs, r.windowMs, r.loadMs, r.gameMs,
                        r.firstRssMb, r.peakRssMb, r.playCpu, r.frames, r.frames / r.seconds,
                        r.medianFrameMs, r.p99FrameMs);
            std::fflush(stdout);
        }
    }

    // Each variant's CPU is set against the bare window paced the same way.
    auto bareOf = [](const std::string& mode) {
        return endsWith(mode, "_limit") ? std::string("bare_limit") : std::string("bare");
    };
    std::printf("\nmedians over %d runs of %.0f s each:\n", runs, seconds);
    std::printf("%-13s %10s %9s %9s %8s %9s %9s %8s %7s %12s\n", "variant", "startup_ms",
                "rss1_MB", "peak_MB", "cpu_s", "cpu/bare", "fps", "med_ms", "p99_ms",
                "cpu_ms/frame");
    auto pick = [&](size_t m, double Result::*field) {
        std::vector<double> v;
        for (const Result& r : results[m]) v.push_back(r.*field);
        return median(v);
    };
    auto framesPerSecond = [&](size_t m) {
        std::vector<double> v;
        for (const Result& r : results[m]) v.push_back(r.frames / r.seconds);
        return median(v);
    };
    // The machine's speed drifts over minutes, and the bare window's CPU with
    // it: each run's CPU is set against the bare window of the same run, and
    // the median of those ratios is shown.
    auto perBare = [&](size_t m) {
        std::vector<double> v;
        for (size_t b = 0; b < modes.size(); ++b) {
            if (modes[b] != bareOf(modes[m])) continue;
            for (size_t run = 0; run < results[m].size(); ++run)
                if (results[b][run].playCpu > 0)
                    v.push_back(results[m][run].playCpu / results[b][run].playCpu);
        }
        return v.empty() ? 0.0 : median(v);
    };
    for (size_t m = 0; m < modes.size(); ++m) {
        const double cpu = pick(m, &Result::playCpu);
        std::printf("%-13s %10.1f %9.1f %9.1f %8.3f %9.2f %9.3f %8.2f %7.2f %12.3f\n",
                    modes[m].c_str(), pick(m, &Result::startupMs), pick(m, &Result::firstRssMb),
                    pick(m, &Result::peakRssMb), cpu, perBare(m),
                    framesPerSecond(m), pick(m, &Result::medianFrameMs),
                    pick(m, &Result::p99FrameMs), cpu * 1000 / pick(m, &Result::frames));
    }
    return 0;
}
