#pragma once

#include "FrameLoop.h"
#include "ReplayFile.h"
#include "ReplayTimeline.h"
#include "SeekableReplay.h"
#include "Settings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sf {
class Image;
class RenderWindow;
}  // namespace sf
namespace CommandLine {
struct Options;
}
class Game;
class GameWindow;
class LiveRecording;
class ReplayViewer;

// The program's life with the window open: a session of the player's own,
// recorded and counted, or a replay watched, with the tries taken over from
// it. Made, it has opened the window and loaded the assets; run() plays it
// through the frame loop, which it hands its own calls (the try's begin and
// end, F5's wave tried again, the verdict of a watched replay), then ends the
// session and remembers what the player changed of the window. Gone, it has
// unloaded the assets before the recordings, the game and the window.
class Session {
public:
    /// A replay to watch, read before the window opens.
    struct Watched {
        std::string file;               ///< the replay's path
        ReplayData replay;              ///< what it holds
        ReplayTimeline timeline;        ///< where its waves begin, for the viewer
        std::uint64_t takeoverPass = 0; ///< where it is taken over at once; 0 to watch it
    };

    /// Opens the window for `options`: watching `watched`, or without it a
    /// session of the player's own. Replays are kept in `replaysFolder`.
    Session(const CommandLine::Options& options, std::optional<Watched> watched,
            const std::string& replaysFolder);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Plays until the window closes, then ends what is under way and writes
    /// back the settings the player changed. Returns the frame loop's status.
    int run();

private:
    /// Opens the window, titled for what it shows and at the settings' size.
    void openWindow();
    /// Loads the assets at the settings' volumes and gives the window its icon.
    void loadAssets();
    /// Watches `data`, read from `path`, with the viewer moving through `moments`.
    void watchReplay(const ReplayData& data, const std::string& path, ReplayTimeline moments);
    /// A game of the player's own, recorded unless --no-record says otherwise.
    void playOwnSession(const CommandLine::Options& options);
    /// A try at the replay watched, from the game as it stands after `pass`.
    bool beginTry(std::uint64_t pass);
    /// Keeps the try's replay: the try is over.
    void endTry();
    /// F5 on the game-over screen of the player's own session: the run that
    /// just ended, kept as it is, taken over where its last wave began.
    void tryWaveAgain();
    /// Says in the window and on the terminal why the wave cannot be tried again.
    void refuseTry(const std::string& line);
    /// The watched replay's verdict, said as soon as it ends, while its last
    /// picture stays up; one closed before its end has nothing to say.
    void sayVerdict();
    /// A lost display ends the process from Xlib's handler, after the same
    /// saves as any end of a session. It may be found at a pass's first draw
    /// (the renderer asks the server for the window's size), and that pass is
    /// kept; an update cut short (it makes no X call) would leave the
    /// recording on disk for the next start.
    void keepOnLostDisplay();
    /// The session under way when it ends counts too: the try's and the
    /// player's own recording ended.
    void endSession();
    /// Writes back what the player changed of the window in this session.
    void rememberSettings();

    /// Where the session's replays and tries are kept.
    std::string replaysFolder;
    /// The settings file, read at the start and written back at the end.
    std::string settingsPath;
    /// The settings as the file has them.
    Settings::Loaded loaded;
    /// The same, as this session's options change them.
    Settings settings;
    /// Whether a replay is watched rather than the player's own game played.
    bool watching = false;
    /// The pace, in percent: a replay's own, or the player's.
    int speed = 100;
    /// " (70 % speed)" after the window's title at a slower speed.
    std::string slower;
    /// What the generator was seeded with: the replay's, or one drawn from the clock.
    std::uint32_t seed = 0;
    /// The window, its icon, and the game's window over them.
    std::unique_ptr<sf::RenderWindow> window;
    std::unique_ptr<sf::Image> icon;
    std::unique_ptr<GameWindow> screen;
    /// The screen shake and the flashing, as the settings have them.
    SeekableReplay::Comfort comfort;
    /// The player's own game; null while a replay is watched.
    std::unique_ptr<Game> game;
    /// What the frame loop calls back.
    FrameLoop::Hooks hooks;
    /// The session of the player's own, recorded and counted.
    std::unique_ptr<LiveRecording> recording;
    /// The replay watched, its viewer, and the try under way once it is taken over.
    std::unique_ptr<SeekableReplay> watch;
    std::unique_ptr<ReplayViewer> viewer;
    std::unique_ptr<LiveRecording> attempt;
    /// The watched replay's name, that a try records as its source.
    std::string sourceName;
    /// Whether the watched replay's verdict has been said.
    bool verdictSaid = false;
};
