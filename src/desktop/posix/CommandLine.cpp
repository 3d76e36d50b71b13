/*
 * Supplies the help text that depends on a POSIX desktop: the XDG folders, the signals that end a
 * game and the exit statuses. It is one fixed string that reads no environment, so it names the
 * variables and their defaults, not the folders in use on the player's machine.
 */
#include "CommandLine.h"

namespace CommandLine {

// The facts are typed by hand, not taken from the code that acts on them, so a change there must
// be repeated here. For instance, playInWindow returns 1 without a display and loadWatched 2 for a
// replay it cannot read, as the last paragraph says.
std::string systemHelpText() {
    // Adjacent literals join into one string with nothing between them, so each line carries its
    // own newline; without it two lines would run together.
    return "--export-video videos writes into Quillmarsh in your videos folder\n"
           "(XDG_VIDEOS_DIR of user-dirs.dirs, else ~/Videos), named after the replay.\n"
           "F12 saves the picture as a PNG in Quillmarsh in your pictures folder\n"
           "(XDG_PICTURES_DIR, else ~/Pictures), named after the date and time.\n"
           "\n"
           "When the game is ended: closing the window, a logout or shutdown (SIGTERM),\n"
           "a closed terminal (SIGHUP), Ctrl+C (SIGINT) and a lost display all save the\n"
           "session's replay whole and count its runs in the records. While a session\n"
           "plays, its recording is also written down as it goes, one chunk a second:\n"
           "after a kill, a crash or a power cut, the next start of the game keeps the\n"
           "run up to its last whole chunk as a replay marked interrupted, and counts it.\n"
           "\n"
           "Files:\n"
           "  $XDG_CONFIG_HOME/quillmarsh/settings.ini  (default ~/.config/quillmarsh/settings.ini)\n"
           "      the settings: fullscreen, window_width, window_height, music_volume,\n"
           "      effects_volume, screen_shake, flashing, game_speed; the file explains each\n"
           "  $XDG_DATA_HOME/quillmarsh/replays/  (default ~/.local/share/quillmarsh/replays/)\n"
           "      every session recorded: the newest 20 kept, and every replay that holds a\n"
           "      record or a victory; NAME.qmreplay.recording beside a session's replay while\n"
           "      it plays\n"
           "  $XDG_DATA_HOME/quillmarsh/records  (default ~/.local/share/quillmarsh/records)\n"
           "      your records at each game speed, and the replays that hold them\n"
           "  $XDG_DATA_HOME/quillmarsh/replay-facts  (default ~/.local/share/quillmarsh/replay-facts)\n"
           "      what each kept replay holds, for --list-replays: written as a replay is saved\n"
           "\n"
           "Exit status: 0 done (also after SIGTERM or SIGHUP); 1 no graphical display, the\n"
           "display lost, a replay that desynchronised, or a video not written; 2 a usage\n"
           "error or an unreadable replay (or no replay for best or last, no pass of it\n"
           "between --from and --to, or no kept run that reached the --practice stage); 130\n"
           "stopped with Ctrl+C (SIGINT).\n"
           "See quillmarsh(6).\n";
}

}  // namespace CommandLine
